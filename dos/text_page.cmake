# Writes the DOS user's page: the text of SOURCE with CR LF line ends into
# TARGET, after checking that every line fits 79 columns and holds only
# ASCII (which code page 437 shows as is).
file(READ ${SOURCE} text)
string(REPLACE "\r" "" text "${text}")
string(REGEX MATCH "[^\n\t -~]" foreign "${text}")
if(foreign)
  message(FATAL_ERROR "${SOURCE}: a character beyond ASCII")
endif()
string(REPLACE "\n" ";" lines "${text}")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" length)
  if(length GREATER 79)
    message(FATAL_ERROR "${SOURCE}: a line of ${length} columns: ${line}")
  endif()
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
