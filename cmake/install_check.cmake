# The install as a player gets it: the build installed into PREFIX, then the installed
# game started from an empty directory with an empty home, as a desktop menu would start
# it. It must find the installed data, copy it into the player's data directory and
# play from there. With APPSTREAMCLI, the installed desktop entry, AppStream metadata
# and icons are validated together.
#
#   cmake -DBUILD_DIR=DIR -DPREFIX=DIR [-DAPPSTREAMCLI=PATH] -P install_check.cmake

cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${code}):\n${said}")
endif()

set(shipped ${PREFIX}/share/zandork/data)
file(GLOB shipped_files RELATIVE ${shipped} ${shipped}/*)
foreach(f cfg ships.spr blocks.spr kravn.fnt mapl1 demo)
  if(NOT f IN_LIST shipped_files)
    message(FATAL_ERROR "the install has no share/zandork/data/${f}")
  endif()
endforeach()

# The player's world: a home of its own and a directory without game files to start in.
set(home ${PREFIX}-home)
file(REMOVE_RECURSE ${home})
file(MAKE_DIRECTORY ${home}/elsewhere)
# A few seconds of the title and the demo on SDL's dummy drivers, ended by SIGINT the way
# Ctrl+C ends it.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
          --unset=ZANDORK_DATA --unset=ZANDORK_RECORD --unset=ZANDORK_TRACE HOME=${home}
          SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZANDORK_VERBOSE=1
          timeout --preserve-status -s INT 5 ${PREFIX}/bin/zandork
  WORKING_DIRECTORY ${home}/elsewhere
  RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the installed game ended with ${code}:\n${said}")
endif()
set(mine ${home}/.local/share/zandork)
string(FIND "${said}" "data: ${mine}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not play from ${mine}:\n${said}")
endif()
file(GLOB copied RELATIVE ${mine} ${mine}/*)
foreach(f ${shipped_files})
  if(NOT f IN_LIST copied)
    message(FATAL_ERROR "the installed data's ${f} was not copied into ${mine}")
  endif()
endforeach()

# The desktop entry starts the installed program by its full path (a menu's PATH seldom
# holds the prefix's bin) and shows an installed icon, large and scalable. (A path that
# needs quoting in the entry is tried by tests/window/desktop_entry.sh.)
file(GLOB entries ${PREFIX}/share/applications/*.desktop)
if(NOT entries)
  message(FATAL_ERROR "the install has no desktop entry")
endif()
foreach(entry ${entries})
  file(STRINGS ${entry} exec REGEX "^Exec=")
  file(STRINGS ${entry} icon REGEX "^Icon=")
  string(REGEX REPLACE "^Exec=\"?([^\"]*)\"?$" "\\1" exec "${exec}")
  string(REGEX REPLACE "^Icon=" "" icon "${icon}")
  if(NOT exec STREQUAL "${PREFIX}/bin/zandork")
    message(FATAL_ERROR "${entry} starts \"${exec}\", not the installed ${PREFIX}/bin/zandork")
  endif()
  foreach(size 32x32 64x64 128x128 256x256)
    if(NOT EXISTS ${PREFIX}/share/icons/hicolor/${size}/apps/${icon}.png)
      message(FATAL_ERROR "${entry} shows the icon ${icon}, which has no ${size} PNG installed")
    endif()
  endforeach()
  if(NOT EXISTS ${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg)
    message(FATAL_ERROR "${entry} shows the icon ${icon}, which has no scalable SVG installed")
  endif()
endforeach()

if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${PREFIX}
                  RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree ${PREFIX} failed:\n${said}")
  endif()
endif()
