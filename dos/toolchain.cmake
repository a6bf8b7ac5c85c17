# The MS-DOS target: Debian's clang in real-mode 386 code (-m16) and GNU ld
# with dos/com.ld, which lays out a flat .COM from offset 0x100. Headers and
# library are the runtime of dos/ only (-nostdinc, no libc, no libgcc).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
find_program(VORLAN_DOS_LINKER NAMES ld.bfd ld REQUIRED)
# The compiler checks cannot link a program without our start-up.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(VORLAN_DOS ON CACHE BOOL "Build for MS-DOS" FORCE)

set(VORLAN_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VORLAN_DOS_CODE_FLAGS
  "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT
  "${VORLAN_DOS_CODE_FLAGS} -nostdinc -nostdinc++ -isystem ${VORLAN_DOS_DIR}/include")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
find_program(VORLAN_DOS_OBJCOPY NAMES objcopy REQUIRED)
# Linked as ELF, where unused sections can be dropped, then copied out as
# the flat .COM image.
set(CMAKE_CXX_LINK_EXECUTABLE
  "${VORLAN_DOS_LINKER} -m elf_i386 -T ${VORLAN_DOS_DIR}/com.ld --gc-sections --no-warn-rwx-segments -Map <TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET>.elf --start-group <LINK_LIBRARIES> --end-group"
  "${VORLAN_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
