# cmake -DGIT=git -DSOURCE_DIR=dir -DOUT=file -P git_sources.cmake
# Writes git archive of HEAD (the tracked tree, as committed) as a zip at OUT,
# leaving OUT as it is when it holds that archive already. The members carry
# the commit's time, so one commit gives one archive.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${GIT} archive --format=zip -9 -o ${OUT}.new HEAD
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "git archive HEAD failed in ${SOURCE_DIR}: ${error}")
endif()
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
