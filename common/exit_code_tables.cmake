# Checks the users' tables of exit codes against common/exit_codes.h: the
# host's usage (UNIX_USAGE) and manual page (MAN) list exactly the codes
# told on "unix", DOS's usage (DOS_USAGE) and VORLAN.TXT (DOS) exactly those
# told on "dos", and the README's table (README) both homes' codes. An entry
# of a table is the number it starts with: "128 + N" is 128.
# Writes STAMP when every table agrees; otherwise stops, naming each code
# missing from a table and each entry that is no code.
#   cmake -DHEADER=common/exit_codes.h -DUNIX_USAGE=launcher/usage_unix.cpp
#         -DDOS_USAGE=launcher/usage_dos.cpp -DMAN=launcher/vorlan.1
#         -DDOS=dos/VORLAN.TXT -DREADME=README.md -DSTAMP=file
#         -P common/exit_code_tables.cmake
cmake_minimum_required(VERSION 3.20)

# The codes of the header: for each home the list of its codes, and the
# constant's name of each code.
function(read_codes path)
  file(STRINGS ${path} lines)
  set(unix "")
  set(dos "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define (VORLAN_EXIT_[A-Z_]+) ([0-9]+)$")
      set(value_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(line MATCHES "^constexpr int (k[A-Za-z]+) = ([^;]+);(.*)$")
      set(name ${CMAKE_MATCH_1})
      set(expression "${CMAKE_MATCH_2}")
      set(told "${CMAKE_MATCH_3}")
      # The value may name a macro or an earlier constant.
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*" words "${expression}")
      foreach(word IN LISTS words)
        if(NOT DEFINED value_${word})
          message(FATAL_ERROR "${path}: ${name} = ${expression}: ${word} is no code above it")
        endif()
        string(REPLACE "${word}" "${value_${word}}" expression "${expression}")
      endforeach()
      math(EXPR value "${expression}")
      set(value_${name} ${value})
      # A code that two constants share is named by the first.
      if(NOT DEFINED name_${value})
        set(name_${value} ${name})
        set(name_${value} ${name} PARENT_SCOPE)
      endif()
      if(told MATCHES "// told:(.*)$")
        set(homes "${CMAKE_MATCH_1}")
        if(homes MATCHES "unix")
          list(APPEND unix ${value})
        endif()
        if(homes MATCHES "dos")
          list(APPEND dos ${value})
        endif()
      endif()
    endif()
  endforeach()
  if(NOT unix OR NOT dos)
    message(FATAL_ERROR "${path}: no code told on a home: the check reads nothing")
  endif()
  set(unix_codes ${unix} PARENT_SCOPE)
  set(dos_codes ${dos} PARENT_SCOPE)
endfunction()

# A usage's entries: the text of its string literals from "Exit codes:" or
# "Errorlevels:" to the blank line, split at ", ".
function(read_usage path out)
  file(READ ${path} code)
  string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" literals "${code}")
  set(text "")
  foreach(literal IN LISTS literals)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" literal "${literal}")
    string(APPEND text "${literal}")
  endforeach()
  string(REPLACE "\\n" "\n" text "${text}")
  if(NOT text MATCHES "(Exit codes|Errorlevels): ([^\n]+(\n[^\n]+)*)")
    message(FATAL_ERROR "${path}: no \"Exit codes:\" or \"Errorlevels:\" in the usage")
  endif()
  string(REPLACE "\n" " " entries "${CMAKE_MATCH_2}")
  string(REPLACE ", " ";" entries "${entries}")
  leading_numbers("${entries}" "^([0-9]+) " codes)
  set(${out} ${codes} PARENT_SCOPE)
endfunction()

# The lines of a page between the line that matches FIRST and the next that
# matches NEXT.
function(read_section path first next out)
  file(STRINGS ${path} lines)
  set(inside FALSE)
  set(section "")
  foreach(line IN LISTS lines)
    if(inside AND line MATCHES "${next}")
      break()
    endif()
    if(inside)
      list(APPEND section "${line}")
    elseif(line MATCHES "${first}")
      set(inside TRUE)
    endif()
  endforeach()
  if(NOT inside)
    message(FATAL_ERROR "${path}: no line like \"${first}\"")
  endif()
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

# The numbers that the section's lines start with, read by PATTERN.
function(leading_numbers lines pattern out)
  set(codes "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      list(APPEND codes ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${codes} PARENT_SCOPE)
endfunction()

read_codes(${HEADER})
set(both_codes ${unix_codes} ${dos_codes})
list(REMOVE_DUPLICATES both_codes)

read_usage(${UNIX_USAGE} unix_usage)
read_usage(${DOS_USAGE} dos_usage)
# The manual page: each entry of EXIT STATUS is a tagged paragraph, ".B 0".
read_section(${MAN} "^\\.SH \"?EXIT STATUS" "^\\.SH" man_lines)
leading_numbers("${man_lines}" "^\\.BI? ([0-9]+)" man)
# VORLAN.TXT: an indented number, then at least two blanks.
read_section(${DOS} "^ERRORLEVELS$" "^[A-Z]" dos_lines)
leading_numbers("${dos_lines}" "^ +([0-9]+)  " dos_page)
# The README: a table row per code, "| 0 |".
read_section(${README} "^## Exit codes" "^## " readme_lines)
leading_numbers("${readme_lines}" "^\\| *([0-9]+)[ |+]" readme)

set(problems "")
function(compare table listed expected)
  foreach(code IN LISTS expected)
    list(FIND listed ${code} at)
    if(at EQUAL -1)
      string(APPEND problems "\n  ${code} (${name_${code}}) is missing from ${table}")
    endif()
  endforeach()
  foreach(code IN LISTS listed)
    list(FIND expected ${code} at)
    if(at EQUAL -1)
      if(DEFINED name_${code})
        string(APPEND problems "\n  ${table} lists ${code} (${name_${code}}), which that home never gives")
      else()
        string(APPEND problems "\n  ${table} lists ${code}, which ${HEADER} does not name")
      endif()
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

compare(${UNIX_USAGE} "${unix_usage}" "${unix_codes}")
compare(${MAN} "${man}" "${unix_codes}")
compare(${DOS_USAGE} "${dos_usage}" "${dos_codes}")
compare(${DOS} "${dos_page}" "${dos_codes}")
compare(${README} "${readme}" "${both_codes}")
if(problems)
  message(FATAL_ERROR "A table of exit codes does not match ${HEADER}:${problems}")
endif()
list(JOIN both_codes " " told)
file(WRITE ${STAMP} "Every table of exit codes lists those of ${HEADER}: ${told}\n")
