# Reads the #include "..." lines of src/, tools/ and bench/ and fails, naming
# file and include, on every arrow against the folder order below.
#
#   cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
#
# Each folder lists the folders right beneath it; it may include those and
# everything they may include, and its own files. Folders are listed bottom
# first. docs/ARCHITECTURE.md gives the reasons for the order.
cmake_minimum_required(VERSION 3.25)

set(TQ_LAYERS
    "core/common:"
    "core/db:core/common"
    "core/automation:core/common"
    "core/app:core/db core/automation"
    "core/logic:core/app"
    "core/entry:core/logic"
    "core/summary:core/entry"
    "core/query:core/entry"
    "core/exchange:core/summary core/query"
    "synth:core/exchange"
    "cli:core/exchange"
    "gui/common:core/exchange"
    "gui/logic:gui/common"
    "gui/entry:gui/logic"
    "gui/summary:gui/entry"
    "gui/query:gui/entry"
    "gui/exchange:gui/summary gui/query"
    "gui/app:gui/exchange"
    "main:gui/app cli"
    "tools:synth"
    "tests:gui/app cli synth"
    "bench:gui/app cli synth tests")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -P CheckLayers.cmake")
endif()

set(known_units "")
foreach(entry IN LISTS TQ_LAYERS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 unit)
  list(LENGTH parts n)
  set(beneath "")
  if(n GREATER 1)
    list(GET parts 1 beneath)
    separate_arguments(beneath)
  endif()
  set(allowed_${unit} "")
  foreach(b IN LISTS beneath)
    if(NOT b IN_LIST known_units)
      message(FATAL_ERROR "folder order: ${unit} rests on ${b}, which is not listed beneath it")
    endif()
    list(APPEND allowed_${unit} ${b} ${allowed_${b}})
  endforeach()
  list(REMOVE_DUPLICATES allowed_${unit})
  list(APPEND known_units ${unit})
endforeach()

# The folder of the order that a path of the checkout belongs to.
function(unit_of path out)
  if(path MATCHES "^src/(core|gui)/([^/]+)/")
    set(u "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  elseif(path MATCHES "^src/([^/]+)/")
    set(u "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^src/[^/]+$")
    set(u "main")
  elseif(path MATCHES "^([^/]+)/")
    set(u "${CMAKE_MATCH_1}")
  else()
    set(u "${path}")
  endif()
  set(${out} "${u}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.cpp")
list(SORT sources)

set(faults "")
foreach(source IN LISTS sources)
  unit_of("${source}" from)
  if(NOT from IN_LIST known_units)
    list(APPEND faults "${source}: the folder ${from} has no place in the order")
    continue()
  endif()
  get_filename_component(dir "${SOURCE_DIR}/${source}" DIRECTORY)
  # The compiler looks beside the file first, then in the target's own
  # folder, then in core; the other roots are searched so that an include
  # the target cannot even see is still named.
  set(roots "${dir}")
  if(source MATCHES "^src/(gui|cli|synth)/")
    list(APPEND roots "${SOURCE_DIR}/src/${CMAKE_MATCH_1}")
  endif()
  list(APPEND roots "${SOURCE_DIR}/src/core" "${SOURCE_DIR}/src/gui" "${SOURCE_DIR}/src/cli"
       "${SOURCE_DIR}/src/synth" "${SOURCE_DIR}/tests/support")
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    set(to "")
    foreach(root IN LISTS roots)
      if(EXISTS "${root}/${header}" AND NOT IS_DIRECTORY "${root}/${header}")
        get_filename_component(found "${root}/${header}" ABSOLUTE)
        file(RELATIVE_PATH found "${SOURCE_DIR}" "${found}")
        unit_of("${found}" to)
        break()
      endif()
    endforeach()
    # Headers generated into the build tree (app/BuildInfo.h, logic/RuleFields.h)
    # belong to the core folder they are named after.
    if(to STREQUAL "" AND header MATCHES "^([^/]+)/" AND "core/${CMAKE_MATCH_1}" IN_LIST known_units)
      set(to "core/${CMAKE_MATCH_1}")
    endif()
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    if(NOT to IN_LIST allowed_${from})
      list(APPEND faults "${source}: #include \"${header}\" goes from ${from} to ${to}")
    endif()
  endforeach()
endforeach()

list(LENGTH faults count)
if(count GREATER 0)
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "${count} includes against the folder order (docs/ARCHITECTURE.md)")
endif()
list(LENGTH sources files)
message(STATUS "${files} files follow the folder order")
