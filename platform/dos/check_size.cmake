# Prints the size of the program COM (a .COM file, or the stripped Linux
# program; named LABEL, else by its file name) and fails when it exceeds
# LIMIT bytes.
file(SIZE ${COM} size)
if(LABEL)
  set(name ${LABEL})
else()
  get_filename_component(name ${COM} NAME)
endif()
if(size GREATER LIMIT)
  # Gone, so that the next build links again instead of keeping it.
  file(REMOVE ${COM})
  message(FATAL_ERROR "${name} is ${size} bytes, over the limit of ${LIMIT}")
endif()
message(STATUS "${name}: ${size} bytes (limit ${LIMIT})")
