# The screen pictures: the renderer (a library and the render_screen tool),
# the emushift_pictures target that remakes the README's pictures from real
# DOSBox runs, and the renderer's test against a reference picture. Included
# from tests/CMakeLists.txt: it uses the tests' screen dump and DOSBox runner.
find_package(ZLIB REQUIRED)
find_file(EMUSHIFT_VGA_FONT default8x16.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH)
if(NOT EMUSHIFT_VGA_FONT)
  message(WARNING "default8x16.psf.gz (console-data) not found: the picture test will fail")
  set(EMUSHIFT_VGA_FONT /usr/share/consolefonts/default8x16.psf.gz)
endif()
set(EMUSHIFT_PICTURE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(emushift_screen_png STATIC ${EMUSHIFT_PICTURE_DIR}/screen_png.cpp
            ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_runner.cpp)
target_include_directories(emushift_screen_png PUBLIC ${EMUSHIFT_PICTURE_DIR}
                           ${PROJECT_SOURCE_DIR}/tests/dos)
target_link_libraries(emushift_screen_png PUBLIC emushift_scenario ZLIB::ZLIB)
target_compile_options(emushift_screen_png PRIVATE ${EMUSHIFT_WARNINGS})

add_executable(render_screen ${EMUSHIFT_PICTURE_DIR}/render_screen.cpp)
target_link_libraries(render_screen PRIVATE emushift_screen_png)
target_compile_options(render_screen PRIVATE ${EMUSHIFT_WARNINGS})

add_executable(emushift_screen_png_tests ${EMUSHIFT_PICTURE_DIR}/screen_png_test.cpp)
target_link_libraries(emushift_screen_png_tests PRIVATE emushift_screen_png GTest::gtest_main)
target_compile_options(emushift_screen_png_tests PRIVATE ${EMUSHIFT_WARNINGS})
target_compile_definitions(emushift_screen_png_tests PRIVATE
  EMUSHIFT_VGA_FONT="${EMUSHIFT_VGA_FONT}" EMUSHIFT_PICTURE_DATA="${EMUSHIFT_PICTURE_DIR}/testdata")
gtest_discover_tests(emushift_screen_png_tests DISCOVERY_TIMEOUT 60)

if(TARGET emushift_com)
  add_executable(emushift_readme_pictures ${EMUSHIFT_PICTURE_DIR}/readme_pictures.cpp)
  target_link_libraries(emushift_readme_pictures PRIVATE emushift_screen_png)
  target_compile_options(emushift_readme_pictures PRIVATE ${EMUSHIFT_WARNINGS})
  target_compile_definitions(emushift_readme_pictures PRIVATE
    EMUSHIFT_COM_PATH="${EMUSHIFT_COM}" EMUSHIFT_SCRDUMP_PATH="${EMUSHIFT_SCRDUMP_COM}"
    EMUSHIFT_DOSBOX="${EMUSHIFT_DOSBOX}" EMUSHIFT_DOSBOX_CONF="${PROJECT_SOURCE_DIR}/tests/dos/dosbox.conf"
    EMUSHIFT_SAMPLES="${PROJECT_SOURCE_DIR}/samples")
  add_dependencies(emushift_readme_pictures emushift_com scrdump_com)
  # Not in ALL: it rewrites files of the source tree (docs/*.png).
  add_custom_target(emushift_pictures
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/docs
    COMMAND emushift_readme_pictures ${EMUSHIFT_VGA_FONT} ${PROJECT_SOURCE_DIR}/docs
    COMMENT "Remaking the README's pictures in docs/"
    VERBATIM)
endif()
