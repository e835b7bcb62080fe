# cmake -DMANDOC=mandoc -DIN=emushift.1 -DOUT=EMUSHIFT.TXT -P render_manual.cmake
# The manual page IN as plain ASCII text, 78 columns wide, in OUT (LF line
# ends; dostext makes the DOS text of it), for the Windows ZIP.
execute_process(COMMAND ${MANDOC} -T ascii -O width=78 ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "mandoc failed on ${IN}: ${error}")
endif()
# mandoc marks bold and underlined characters by striking them over
# (c BS c, _ BS c); a text file wants the characters alone.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
file(WRITE ${OUT} "${text}")
