# Game content: every data file is compiled from its readable source in assets/ by
# zandork-data, into build/data/, the directory the game is started from.

set(ZANDORK_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(ASSET_OUTPUTS)

function(zandork_asset output command)
  set(sources ${ARGN})
  foreach(s ${sources})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${s})
      return()
    endif()
  endforeach()
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  add_custom_command(
    OUTPUT ${ZANDORK_DATA_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDORK_DATA_DIR}
    COMMAND zandork-data ${command} ${sources} ${ZANDORK_DATA_DIR}/${output}
    DEPENDS zandork-data ${sources}
    COMMENT "Building ${output}"
    VERBATIM)
  set(ASSET_OUTPUTS ${ASSET_OUTPUTS} ${ZANDORK_DATA_DIR}/${output} PARENT_SCOPE)
endfunction()

zandork_asset(ships.spr sprite-compile assets/ships.sprites.txt)
zandork_asset(blocks.spr sprite-compile assets/blocks.sprites.txt)
zandork_asset(kravn.fnt font-compile assets/font.txt)


# Missions: compiled, then checked against the blocks bank; a map with a fault the game
# cannot cope with fails the build and leaves no mapl file behind. The check runs in the
# build directory on relative names, so what it prints names data/mapl1, not where the
# build lives; a clean map prints nothing, warnings and faults are shown.
file(RELATIVE_PATH ZANDORK_DATA_REL ${CMAKE_BINARY_DIR} ${ZANDORK_DATA_DIR})
foreach(n RANGE 1 10)
  set(src ${CMAKE_SOURCE_DIR}/assets/missions/mission${n}.txt)
  set(out ${ZANDORK_DATA_DIR}/mapl${n})
  if(EXISTS ${src})
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDORK_DATA_DIR}
      COMMAND zandork-data mission-compile ${src} ${out}
      COMMAND sh -c "said=$(\"$1\" check \"$2\" \"$3\") && ok=1 || ok=0; \
[ -z \"$said\" ] || [ \"$said\" = \"$2: no faults\" ] || printf '%s\\n' \"$said\"; \
[ $ok = 1 ] || { rm -f \"$2\"; exit 1; }"
              check $<TARGET_FILE:zandork-data> ${ZANDORK_DATA_REL}/mapl${n}
              ${ZANDORK_DATA_REL}/blocks.spr
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      DEPENDS zandork-data ${src} ${ZANDORK_DATA_DIR}/blocks.spr
      COMMENT "Building and checking mapl${n}"
      VERBATIM)
    list(APPEND ASSET_OUTPUTS ${out})
  endif()
endforeach()

# Pictures: 16-colour ILBM files, and the packed 256-colour title of the VGA path.
zandork_asset(intro.lbm picture-compile assets/pictures/intro.png)
zandork_asset(back.lbm picture-compile assets/pictures/back.png)
zandork_asset(final.lbm picture-compile assets/pictures/final.png)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/pictures/title.png)
  add_custom_command(
    OUTPUT ${ZANDORK_DATA_DIR}/intro.pak ${ZANDORK_DATA_DIR}/intro.dac
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDORK_DATA_DIR}
    COMMAND zandork-data intro-compile ${CMAKE_SOURCE_DIR}/assets/pictures/title.png
            ${ZANDORK_DATA_DIR}/intro.pak ${ZANDORK_DATA_DIR}/intro.dac
    DEPENDS zandork-data ${CMAKE_SOURCE_DIR}/assets/pictures/title.png
    COMMENT "Building intro.pak and intro.dac"
    VERBATIM)
  list(APPEND ASSET_OUTPUTS ${ZANDORK_DATA_DIR}/intro.pak ${ZANDORK_DATA_DIR}/intro.dac)
endif()

# Small data files written byte by byte: printf's octal escapes are the one byte
# notation that every shell's printf knows, and a CMake string cannot hold a 0 byte.
function(zandork_bytes_command out_var output)
  set(escaped "")
  foreach(b ${ARGN})
    math(EXPR d1 "${b} / 64")
    math(EXPR d2 "(${b} / 8) % 8")
    math(EXPR d3 "${b} % 8")
    string(APPEND escaped "\\${d1}${d2}${d3}")
  endforeach()
  set(${out_var} sh -c "printf '${escaped}' > '${output}'" PARENT_SCOPE)
endfunction()

# "cfg": three bytes (first mission, last mission, credits) from assets/cfg.txt.
file(READ ${CMAKE_SOURCE_DIR}/assets/cfg.txt ZANDORK_CFG_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/cfg.txt)
set(ZANDORK_CFG_BYTES)
foreach(key first last credits)
  if(NOT ZANDORK_CFG_TEXT MATCHES "(^|\n)[ \t]*${key}[ \t]+([0-9]+)")
    message(FATAL_ERROR "assets/cfg.txt: no \"${key} N\" line")
  endif()
  list(APPEND ZANDORK_CFG_BYTES ${CMAKE_MATCH_2})
endforeach()
list(GET ZANDORK_CFG_BYTES 0 cfg_first)
list(GET ZANDORK_CFG_BYTES 1 cfg_last)
list(GET ZANDORK_CFG_BYTES 2 cfg_credits)
if(cfg_first LESS 1 OR cfg_first GREATER 10 OR cfg_last LESS cfg_first OR cfg_last GREATER 10
   OR cfg_credits GREATER 255)
  message(FATAL_ERROR "assets/cfg.txt: missions must lie in 1-10, the last not before the "
                      "first, and credits in 0-255")
endif()
zandork_bytes_command(cfg_command ${ZANDORK_DATA_DIR}/cfg ${ZANDORK_CFG_BYTES})
add_custom_command(
  OUTPUT ${ZANDORK_DATA_DIR}/cfg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDORK_DATA_DIR}
  COMMAND ${cfg_command}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/cfg.txt
  COMMENT "Building cfg"
  VERBATIM)
list(APPEND ASSET_OUTPUTS ${ZANDORK_DATA_DIR}/cfg)

# "demo": the attract mode's recording, flown by the autopilot (scripts/make-recordings.sh
# demo) and kept with the other recordings.
set(ZANDORK_DEMO_RECORDING ${CMAKE_SOURCE_DIR}/assets/recordings/demo.rec)
add_custom_command(
  OUTPUT ${ZANDORK_DATA_DIR}/demo
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDORK_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${ZANDORK_DEMO_RECORDING} ${ZANDORK_DATA_DIR}/demo
  DEPENDS ${ZANDORK_DEMO_RECORDING}
  COMMENT "Building demo"
  VERBATIM)
list(APPEND ASSET_OUTPUTS ${ZANDORK_DATA_DIR}/demo)

add_custom_target(zandork_assets ALL DEPENDS ${ASSET_OUTPUTS})
