# Writes the tree of the commit checked out in SOURCE_DIR (git at GIT) as a
# FORMAT archive (zip or tar.gz) to OUT, every path under PREFIX. The file
# is replaced only when its bytes change, so what is made from it is not
# remade for nothing. Run with cmake -P by source_archive.cmake.
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=${FORMAT} -9 --prefix=${PREFIX}
                        -o ${OUT}.new HEAD
                RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "git archive failed: ${error}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
file(REMOVE ${OUT}.new)
