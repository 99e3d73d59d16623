# Runs scripts/check-layers on a small tree that breaks the layers in each way it looks for,
# and on the repository itself, which must pass.
#   cmake -DSCRIPT=... -DFIXTURE=... -DREPOSITORY=... -P check_layers_test.cmake
execute_process(COMMAND ${SCRIPT} ${FIXTURE} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "check-layers passed a tree that breaks the layers:\n${errors}")
endif()
set(expected
  "engine/src/platform/cp_screen.h:2: platform includes \"graphics/Surface.h\" of the layer above, graphics"
  "engine/src/core/Timer.cpp:2: core includes \"../lua/LuaRef.h\" of the layer above, lua"
  "engine/src/widgets/Button.h: the folder engine/src/widgets is in no layer"
  "src/game/Game.cpp:3: \"missing.h\" is not a file of the source tree"
  "src/weapons/Trigger.cpp:1: weapons includes \"game/Game.h\" of the layer above, game"
  "src/shop/Shop.cpp:1: shop includes \"menus/Menu.h\" of menus, beside it in its rank"
  "src/sheets/Sheet.h: the folder src/sheets is in no layer"
  "7 problem(s)")
foreach(line IN LISTS expected)
  string(FIND "${errors}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "check-layers did not report\n  ${line}\nIt reported:\n${errors}")
  endif()
endforeach()

execute_process(COMMAND ${SCRIPT} ${REPOSITORY} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The repository breaks its layers:\n${errors}")
endif()
