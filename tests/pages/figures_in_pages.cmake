# Checks that the figures the pages state by hand are the ones the sources
# hold: each row names a page and the words that state a figure (a regular
# expression whose first group is the number), and the source file and the
# words that hold it there (likewise), with the unit the page counts in.
# Every place the page states it must agree, and both words must be found:
# a page or a source reworded stops the build too, naming the row.
# (Figures that a build or a benchmark measures are not stated by hand: the
# segment map comes from the link, the rest from `make bench`.)
# Writes STAMP when every figure agrees; otherwise stops, naming each one.
#   cmake -DROOT=source_tree -DSTAMP=file -P figures_in_pages.cmake
cmake_minimum_required(VERSION 3.20)

set(wrong "")

# The number the first group of WORDS matches in TEXT, each place it does.
function(numbers_in text words out)
  string(REGEX MATCHALL "${words}" found "${text}")
  set(numbers "")
  foreach(match IN LISTS found)
    string(REGEX MATCH "${words}" one "${match}")
    list(APPEND numbers "${CMAKE_MATCH_1}")
  endforeach()
  set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

# figure(PAGE page SAYS words SOURCE file HOLDS words [LESS n] [PER unit]):
# the page states (held - n) / unit.
function(figure)
  cmake_parse_arguments(ROW "" "PAGE;SAYS;SOURCE;HOLDS;LESS;PER" "" ${ARGN})
  file(READ "${ROOT}/${ROW_PAGE}" page)
  file(READ "${ROOT}/${ROW_SOURCE}" source)
  # The page's lines are wrapped anywhere: a run of blanks is one blank.
  string(REGEX REPLACE "[ \t\r\n]+" " " page "${page}")
  numbers_in("${source}" "${ROW_HOLDS}" held)
  list(LENGTH held count)
  if(NOT count EQUAL 1)
    string(APPEND wrong "  ${ROW_SOURCE} does not hold \"${ROW_HOLDS}\" once (the figure ${ROW_PAGE} states)\n")
    set(wrong "${wrong}" PARENT_SCOPE)
    return()
  endif()
  if(held MATCHES "^[0-9]+$|^0x[0-9A-Fa-f]+$")
    if(NOT ROW_PER)
      set(ROW_PER 1)
    endif()
    if(NOT ROW_LESS)
      set(ROW_LESS 0)
    endif()
    math(EXPR held "(${held} - ${ROW_LESS}) / ${ROW_PER}")
  endif()
  numbers_in("${page}" "${ROW_SAYS}" stated)
  if(NOT stated)
    string(APPEND wrong "  ${ROW_PAGE} no longer says \"${ROW_SAYS}\" (the figure ${ROW_SOURCE} holds: ${held})\n")
  endif()
  foreach(number IN LISTS stated)
    if(NOT number STREQUAL held)
      string(APPEND wrong "  ${ROW_PAGE} says ${number} where ${ROW_SOURCE} holds ${held} (\"${ROW_SAYS}\")\n")
    endif()
  endforeach()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()

figure(PAGE README.md SAYS "longer than the ([0-9]+) characters of its field"
       SOURCE launcher/record.h HOLDS "kNameBufferBytes = ([0-9]+)" LESS 1)
figure(PAGE README.md SAYS "DOS reads only the first ([0-9]+) characters"
       SOURCE launcher/batch.h HOLDS "kDosLineLimit = ([0-9]+)")
figure(PAGE README.md SAYS "stayed silent for ([0-9]+) ms"
       SOURCE console/unix/terminal.h HOLDS "kEscDelayMs = ([0-9]+)")
figure(PAGE README.md SAYS "vorlan_([0-9.]+)_"
       SOURCE CMakeLists.txt HOLDS "project\\(Vorlan VERSION ([0-9.]+)")
figure(PAGE HACKING.md SAYS "`VORLAN_SCAN_BLOCK_BYTES`\\): ([0-9]+) KiB on the host"
       SOURCE launcher/CMakeLists.txt HOLDS "else\\(\\)\n *set\\(VORLAN_SCAN_BLOCK_BYTES ([0-9]+)\\)" PER 1024)
figure(PAGE HACKING.md SAYS "KiB on the host, ([0-9]+) KiB on DOS"
       SOURCE CMakeLists.txt HOLDS "set\\(VORLAN_SCAN_BLOCK_BYTES ([0-9]+)\\)" PER 1024)
figure(PAGE HACKING.md SAYS "and a ([0-9]+) KiB reserve for the names"
       SOURCE dos/com.ld HOLDS "HEAP_RESERVE = (0x[0-9A-Fa-f]+)" PER 1024)
figure(PAGE HACKING.md SAYS "the npm package `emulators` ([0-9.]+)"
       SOURCE tests/dos/dosbox-x/install.sh HOLDS "\nVERSION=([0-9.]+)")

if(wrong)
  message(FATAL_ERROR "A figure in the pages is not the one the sources hold:\n${wrong}")
endif()
file(WRITE ${STAMP} "figures, each as the sources hold it\n")
