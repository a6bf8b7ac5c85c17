# The linker script's guard on the heap: VORLAN.COM's own link is run again
# (into WORK, leaving the DOS build as it is), first as it is, then with
# scan blocks around the largest that its heap can hold beside the
# reserve. The block that just fits must link; one byte more must be
# refused with the script's message.
#   cmake -DDOS_BUILD=build-dos -DWORK=folder -P link_guard.cmake
set(link_dir ${DOS_BUILD}/launcher)
set(link_file ${link_dir}/CMakeFiles/VORLAN.dir/link.txt)
set(map_file ${WORK}/guard.map)
if(NOT EXISTS ${link_file})
  message(FATAL_ERROR "the DOS build is not built: run `make dos`")
endif()

function(map_value name out)
  file(STRINGS ${map_file} lines REGEX " ${name} = ")
  list(GET lines 0 line)
  string(REGEX MATCH "0x[0-9a-f]+" value "${line}")
  if(NOT value)
    message(FATAL_ERROR "no ${name} in ${map_file}")
  endif()
  math(EXPR value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

file(STRINGS ${link_file} commands)
list(GET commands 0 link_line)
if(NOT link_line MATCHES "--defsym=SCAN_BLOCK_BYTES=[0-9]+")
  message(FATAL_ERROR "VORLAN.COM is linked without the scan block: ${link_line}")
endif()
file(MAKE_DIRECTORY ${WORK})

# Links with a block of `block` bytes; `links` says whether it must link.
function(link_with block links)
  string(REGEX REPLACE "--defsym=SCAN_BLOCK_BYTES=[0-9]+" "--defsym=SCAN_BLOCK_BYTES=${block}" line "${link_line}")
  string(REGEX REPLACE " -Map [^ ]+" " -Map ${WORK}/guard.map" line "${line}")
  string(REGEX REPLACE " -o [^ ]+" " -o ${WORK}/guard.elf" line "${line}")
  separate_arguments(command UNIX_COMMAND "${line}")
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${link_dir} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(links AND NOT result EQUAL 0)
    message(FATAL_ERROR "a block of ${block} bytes fits the heap but the link failed:\n${output}")
  endif()
  if(NOT links AND (result EQUAL 0 OR NOT output MATCHES "code and data leave too little heap"))
    message(FATAL_ERROR "a block of ${block} bytes does not fit the heap but the link gave:\n${output}")
  endif()
endfunction()

string(REGEX MATCH "--defsym=SCAN_BLOCK_BYTES=([0-9]+)" ignored "${link_line}")
link_with(${CMAKE_MATCH_1} TRUE)
map_value(__heap_start heap_start)
map_value(__heap_end heap_end)
map_value(SMALLEST_HEAP smallest_heap)
map_value(SCAN_BLOCK_BYTES scan_block)
# All of the heap but what the guard adds to the block.
math(EXPR largest_block "${heap_end} - ${heap_start} - (${smallest_heap} - ${scan_block})")
math(EXPR one_more "${largest_block} + 1")
link_with(${largest_block} TRUE)
link_with(${one_more} FALSE)
link_with(1048576 FALSE)
message(STATUS "heap ${heap_start}..${heap_end}: blocks up to ${largest_block} bytes link")
