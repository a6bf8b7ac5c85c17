# Checks that every message the launcher can show is told in both users'
# pages: the manual page MAN and the DOS page DOS. The messages are the
# texts handed to a Show... or show... function (the message line, a
# refusal, the settings file's row), to OutString (the scan's notice) and
# to the maps row's HintLine, as a literal or as a k... constant holding
# one. A page tells a message when its text, with the page's line breaks
# and runs of blanks read as one blank, holds the message (its runs of
# blanks read as one too) with each of its
# conversions (%s, %d, %ld) filled in by a name or a number.
# Writes STAMP when every message is there; otherwise stops, naming each
# message and the page it is missing from.
#   cmake -DSOURCES=launcher -DMAN=vorlan.1 -DDOS=VORLAN.TXT -DSTAMP=file -P message_pages.cmake
cmake_minimum_required(VERSION 3.20)

# The text of the manual page as it reads: requests' names, quotes and the
# escapes of roff taken out.
function(read_man_page path out)
  file(STRINGS ${path} lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.\\\\\"")
      continue()
    endif()
    string(REGEX REPLACE "^\\.[A-Za-z]+[ \t]*" "" line "${line}")
    string(REPLACE "\"" "" line "${line}")
    string(REPLACE "\\-" "-" line "${line}")
    string(REPLACE "\\(mu" "x" line "${line}")
    string(REPLACE "\\(dq" "\"" line "${line}")
    string(REPLACE "\\&" "" line "${line}")
    string(REGEX REPLACE "\\\\f[BIRP]" "" line "${line}")
    string(APPEND text " ${line}")
  endforeach()
  string(REGEX REPLACE "[ \t\r]+" " " text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(read_plain_page path out)
  file(READ ${path} text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Whether TEXT tells the message FORMAT: its literal pieces in order, each
# conversion filled by at most 24 characters without a blank.
function(tells text format out)
  string(REPLACE "%%" "<percent>" format "${format}")
  string(REGEX REPLACE "%[-0-9.]*l?[sdG]" ";" pieces "${format}")
  string(REPLACE "<percent>" "%" pieces "${pieces}")
  # What a message starts with before its first literal piece is free.
  set(first "")
  while(first STREQUAL "" AND pieces)
    list(GET pieces 0 first)
    list(REMOVE_AT pieces 0)
  endwhile()
  set(rest "${text}")
  set(${out} FALSE PARENT_SCOPE)
  while(TRUE)
    string(FIND "${rest}" "${first}" at)
    if(at EQUAL -1)
      return()
    endif()
    string(LENGTH "${first}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 tail)
    set(whole TRUE)
    foreach(piece IN LISTS pieces)
      string(SUBSTRING "${tail}" 0 24 head)
      string(FIND "${head}" " " room)
      if(room EQUAL -1)
        string(LENGTH "${head}" room)
      endif()
      # The piece must start within the filled-in room.
      string(LENGTH "${piece}" pieceLength)
      math(EXPR window "${room} + ${pieceLength}")
      string(SUBSTRING "${tail}" 0 ${window} near)
      string(FIND "${near}" "${piece}" found)
      if(found EQUAL -1 OR pieceLength EQUAL 0 AND NOT found EQUAL 0)
        set(whole FALSE)
        break()
      endif()
      math(EXPR next "${found} + ${pieceLength}")
      string(SUBSTRING "${tail}" ${next} -1 tail)
    endforeach()
    if(whole)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    math(EXPR skip "${at} + 1")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
  endwhile()
endfunction()

# CMake's lists are split at ';': the sources and the pages are read with
# each ';' written as this mark, which a message shows as ';' again.
set(semicolon "<semicolon>")

function(read_source path out)
  file(READ ${path} code)
  string(REPLACE ";" "${semicolon}" code "${code}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# The text of a C string literal's inside: \" and \\ as the characters.
function(unescape text out)
  string(REPLACE "\\\"" "\"" text "${text}")
  string(REPLACE "\\\\" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The messages of the launcher's sources, each with the file it is in.
file(GLOB sources ${SOURCES}/*.cpp ${SOURCES}/*.h)
# A C string literal, escapes and all; its text is read by unescape.
set(literal "\"([^\"\\\\]|\\\\.)*\"")
# First the constants that hold a text, kName = "text" (the text maybe on
# the next line), of every file: a source may show one its header holds.
foreach(source IN LISTS sources)
  read_source(${source} code)
  string(REGEX MATCHALL "k[A-Za-z0-9_]+ =[ \t\r\n]*${literal}" constants "${code}")
  foreach(constant IN LISTS constants)
    string(REGEX REPLACE "^(k[A-Za-z0-9_]+) =.*$" "\\1" key "${constant}")
    string(REGEX REPLACE "^k[A-Za-z0-9_]+ =[ \t\r\n]*\"(.*)\"$" "\\1" value "${constant}")
    unescape("${value}" value)
    set(constant_${key} "${value}")
  endforeach()
endforeach()
# Then the calls that show a text: Show...(text), OutString(x, y, text),
# HintLine...(row, text), and the texts made with snprintf(text, size, text).
set(messages "")
foreach(source IN LISTS sources)
  read_source(${source} code)
  get_filename_component(name ${source} NAME)
  string(REGEX MATCHALL
    "[Ss]how[A-Za-z]*\\((${literal}|k[A-Za-z0-9_]+)|OutString\\([^,;]*,[^,;]*, *(${literal}|k[A-Za-z0-9_]+)|HintLine [A-Za-z]+\\([A-Za-z]+, *${literal}|snprintf\\([^,;]*,[^,;]*,[ \t\r\n]*${literal}"
    calls "${code}")
  foreach(call IN LISTS calls)
    set(message "")
    if(call MATCHES "\"(.*)\"$")
      unescape("${CMAKE_MATCH_1}" message)
    elseif(call MATCHES "(k[A-Za-z0-9_]+)$")
      set(message "${constant_${CMAKE_MATCH_1}}")
    endif()
    # A message's runs of blanks read as one, as the pages' do.
    string(REGEX REPLACE "  +" " " message "${message}")
    # A text without a word of its own (blanks that erase, "%s", the "-"
    # between two maps) says nothing by itself.
    string(REGEX REPLACE "%[-0-9.]*l?[sdG]" "" words "${message}")
    if(NOT words MATCHES "[A-Za-z][A-Za-z]")
      continue()
    endif()
    list(APPEND messages "${name}|${message}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES messages)
list(LENGTH messages count)
if(count LESS 1)
  message(FATAL_ERROR "${SOURCES}: no launcher message found: the check reads nothing")
endif()

read_man_page(${MAN} manText)
read_plain_page(${DOS} dosText)
set(missing "")
foreach(entry IN LISTS messages)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 where)
  list(SUBLIST parts 1 -1 rest)
  string(REPLACE ";" "|" message "${rest}")
  foreach(page MAN DOS)
    if("${page}" STREQUAL "MAN")
      tells("${manText}" "${message}" told)
    else()
      tells("${dosText}" "${message}" told)
    endif()
    if(NOT told)
      string(REPLACE "${semicolon}" ";" shown "${message}")
      string(APPEND missing "\n  \"${shown}\" (launcher/${where}) is missing from ${${page}}")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "A message the launcher shows is not in a user's page:${missing}")
endif()
list(JOIN messages "\n" told)
string(REPLACE "${semicolon}" ";" told "${told}")
file(WRITE ${STAMP} "${count} messages, each in both pages:\n${told}\n")
