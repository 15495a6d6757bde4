# The browser build, configured with emcmake: the page (site/: index.html, zandork.js,
# zandork.wasm, the mission recordings for the page's own replay test) and the headless
# runner for node, which proves that this build plays every frame as the native one.
# The game's data comes from a native build (its data tool makes it):
#   emcmake cmake -S . -B build-web -DZANDORK_NATIVE_DATA=build/data
set(ZANDORK_NATIVE_DATA "" CACHE PATH "The data directory of a native build (build/data)")
if(NOT EXISTS "${ZANDORK_NATIVE_DATA}/blocks.spr")
  message(FATAL_ERROR "ZANDORK_NATIVE_DATA must name the data a native build made (build/data)")
endif()
get_filename_component(ZANDORK_NATIVE_DATA "${ZANDORK_NATIVE_DATA}" ABSOLUTE)

# Optimised links run emscripten's JavaScript optimiser, which needs Debian's modules.
set(ZANDORK_WEB_ENV NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINK_EXECUTABLE "${CMAKE_COMMAND} -E env ${ZANDORK_WEB_ENV} ${CMAKE_CXX_LINK_EXECUTABLE}")

add_executable(zandork-headless hosts/headless/headless_main.cpp)
target_link_libraries(zandork-headless PRIVATE zandork_headless)
# Reads and writes the real files under node.
target_link_options(zandork-headless PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
                    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

set(ZANDORK_SITE ${CMAKE_BINARY_DIR}/site)
set(ZANDORK_PAGE ${CMAKE_SOURCE_DIR}/hosts/web/page CACHE PATH "The page around the game: index.html and its scripts")
# The page's scripts, built into zandork.js in this order: each may use the ones before
# it as it loads, and main.js wires them all (hosts/web/page/shared.js says how).
set(ZANDORK_PAGE_SCRIPTS shared terminal game_exports storage settings picture audio input
    overlay settings_panel help touch main)
list(TRANSFORM ZANDORK_PAGE_SCRIPTS PREPEND ${ZANDORK_PAGE}/)
list(TRANSFORM ZANDORK_PAGE_SCRIPTS APPEND .js)
set(ZANDORK_PRE_JS)
foreach(script ${ZANDORK_PAGE_SCRIPTS})
  # SHELL: keeps each --pre-js with its file; the link options would fold repeats away.
  list(APPEND ZANDORK_PRE_JS "SHELL:--pre-js \"${script}\"")
endforeach()
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS hosts/web/*.cpp)
add_executable(zandork-web ${WEB_SOURCES})
# index.html is copied beside it and built into the one-file page when they link, so a
# change to it alone links them again.
set_target_properties(zandork-web PROPERTIES OUTPUT_NAME zandork RUNTIME_OUTPUT_DIRECTORY ${ZANDORK_SITE}
                      LINK_DEPENDS "${ZANDORK_PAGE_SCRIPTS};${ZANDORK_PAGE}/index.html")
target_link_libraries(zandork-web PRIVATE zandork_kit)
zandork_layer_headers(zandork-web hosts/web)
# ASYNCIFY lets the game's blocking loops hand the browser the thread and carry on
# where they were, so no screen is rewritten as a callback.
set(ZANDORK_WEB_LINK -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_zk_dom_key,_zk_page_view,_zk_recording_text,_zk_settings_form,_zk_settings_with,_zk_key_name,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall
    ${ZANDORK_PRE_JS}
    --embed-file ${ZANDORK_NATIVE_DATA}@/data)
target_link_options(zandork-web PRIVATE ${ZANDORK_WEB_LINK})
# The same page in one file, with the code and the wasm inside: it opens from file://.
add_executable(zandork-single ${WEB_SOURCES})
set_target_properties(zandork-single PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/single
                      LINK_DEPENDS "${ZANDORK_PAGE_SCRIPTS};${ZANDORK_PAGE}/index.html")
target_link_libraries(zandork-single PRIVATE zandork_kit)
zandork_layer_headers(zandork-single hosts/web)
target_link_options(zandork-single PRIVATE ${ZANDORK_WEB_LINK} -sSINGLE_FILE=1)
add_custom_command(TARGET zandork-single POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${ZANDORK_PAGE}/index.html
          -DSCRIPT=${CMAKE_BINARY_DIR}/single/zandork-single.js
          -DOUT=${ZANDORK_SITE}/zandork-single.html -P ${CMAKE_SOURCE_DIR}/cmake/inline_page.cmake)

add_custom_command(TARGET zandork-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${ZANDORK_PAGE}/index.html ${ZANDORK_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/recordings
          ${ZANDORK_SITE}/recordings)

enable_testing()
get_filename_component(ZANDORK_NATIVE_BUILD ${ZANDORK_NATIVE_DATA} DIRECTORY)
# Frame for frame as native: traces of every mission, the demo and a game.
add_test(NAME web.SameAsNative
         COMMAND ${CMAKE_SOURCE_DIR}/tests/web/same_as_native.sh
                 ${ZANDORK_NATIVE_BUILD}/zandork-headless ${CMAKE_BINARY_DIR}/zandork-headless.js
                 ${ZANDORK_NATIVE_DATA})

# The page in headless Chromium (skipped where chromium or playwright-core is missing):
# a mission replayed to its win with its pictures equal to native ones, and the page as
# a player meets it.
add_test(NAME web.PageReplaysMission1
         COMMAND ${CMAKE_SOURCE_DIR}/tests/web/page_replay.sh ${ZANDORK_NATIVE_BUILD}/zandork-headless
                 ${ZANDORK_NATIVE_DATA} ${ZANDORK_SITE} 1 1 60 200 400)
add_test(NAME web.PageReplaysMission9
         COMMAND ${CMAKE_SOURCE_DIR}/tests/web/page_replay.sh ${ZANDORK_NATIVE_BUILD}/zandork-headless
                 ${ZANDORK_NATIVE_DATA} ${ZANDORK_SITE} 9 50 800 1500)
add_test(NAME web.PageAsAPlayerMeetsIt
         COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/page_test.mjs ${ZANDORK_SITE}
                 ${CMAKE_BINARY_DIR}/screenshots)
# The player's records: two tabs at once, something else stored as best, the test mode
# beside a player, and the test mode's address checked as written.
add_test(NAME web.PageKeepsRecords
         COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/records_test.mjs ${ZANDORK_SITE}
                 ${CMAKE_BINARY_DIR}/screenshots)
# The page around the game: touch controls on phones and tablets, the help and the
# settings form holding the game, the form's changes kept, the end screen's play again.
add_test(NAME web.PageAroundTheGame
         COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/page_around_test.mjs ${ZANDORK_SITE}
                 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(web.PageReplaysMission1 web.PageReplaysMission9 web.PageAsAPlayerMeetsIt
                     web.PageKeepsRecords web.PageAroundTheGame PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
