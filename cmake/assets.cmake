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


foreach(n RANGE 1 10)
  zandork_asset(mapl${n} mission-compile assets/missions/mission${n}.txt)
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

add_custom_target(zandork_assets ALL DEPENDS ${ASSET_OUTPUTS})
