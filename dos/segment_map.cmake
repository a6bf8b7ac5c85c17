# The segment map of a linked DOS program, from its linker symbols (nm of
# ELF): printed, and written into OUTPUT as the rows of the table in
# HACKING.md. With PAGE set, that table in PAGE (between the lines
# "<!-- segment map -->" and "<!-- end of the segment map -->") is written
# anew from OUTPUT instead.
if(PAGE)
  file(READ ${OUTPUT} rows)
  file(READ ${PAGE} text)
  string(REGEX REPLACE "(<!-- segment map -->\n).*(<!-- end of the segment map -->)" "\\1${rows}\\2" text "${text}")
  file(WRITE ${PAGE} "${text}")
  return()
endif()

execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${ELF}")
endif()
foreach(name __file_end __bss_start __bss_end __heap_start __heap_end __stack_top SCAN_BLOCK_BYTES STACK_BYTES)
  string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] ${name}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "${ELF} has no symbol ${name}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()

function(hex value variable)
  math(EXPR text "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${text}" 2 -1 digits)
  string(TOUPPER "${digits}" digits)
  string(LENGTH "${digits}" length)
  while(length LESS 4)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${variable} "0x${digits}" PARENT_SCOPE)
endfunction()

# 12976 -> 12,976
function(thousands value variable)
  set(text "${value}")
  string(LENGTH "${text}" length)
  if(length GREATER 3)
    math(EXPR head "${length} - 3")
    string(SUBSTRING "${text}" 0 ${head} high)
    string(SUBSTRING "${text}" ${head} 3 low)
    set(text "${high},${low}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

math(EXPR code_last "${__file_end} - 1")
math(EXPR bss_last "${__bss_end} - 1")
math(EXPR heap_last "${__heap_end} - 1")
math(EXPR stack_last "${__stack_top} - 1")
math(EXPR heap_bytes "${__heap_end} - ${__heap_start}")
math(EXPR beyond_block "${heap_bytes} - ${SCAN_BLOCK_BYTES}")
math(EXPR block_kib "${SCAN_BLOCK_BYTES} / 1024")
math(EXPR stack_kib "${STACK_BYTES} / 1024")
hex(${code_last} code_last)
hex(${__bss_start} bss_first)
hex(${bss_last} bss_last)
hex(${__heap_start} heap_first)
hex(${heap_last} heap_last)
hex(${__heap_end} stack_first)
hex(${stack_last} stack_last)
hex(${__stack_top} stack_top)
thousands(${heap_bytes} heap_bytes)
thousands(${beyond_block} beyond_block)

set(rows "| offset | what |
|---|---|
| 0x0000-0x00FF | DOS's program segment prefix (the command tail is read from 0x80) |
| 0x0100-${code_last} | code, read-only data, the static constructors' table, initialised data: the `.COM` file |
| ${bss_first}-${bss_last} | `.bss`, zeroed by the start-up: the 4000-byte text buffer, four 256-byte stream buffers, the rest |
| ${heap_first}-${heap_last} | the heap (${heap_bytes} bytes): the scan's ${block_kib} KiB block, then ${beyond_block} bytes free for the names and the forms |
| ${stack_first}-${stack_last} | the stack (${stack_kib} KiB), from ${stack_top} down |
")
file(WRITE ${OUTPUT} "${rows}")
message(STATUS "The segment map of ${ELF}:\n${rows}")
