# Optional parts of the build that need packages of their own (the tests,
# the calculator, and later the calculator's PNG/PDF output or its web server).
#
# Each part has a cache option taking AUTO, ON or OFF:
#   AUTO  build it when what it needs is found; otherwise one configure
#         message says what is missing and how to turn the part off
#   ON    build it; configure fails when something it needs is missing
#         (the presets use ON, so CI never drops a part silently)
#   OFF   do not build it, and look for nothing
#
# Declare the option once, beside the others in the top-level CMakeLists.txt,
# then decide it where the part is built. The calculator:
#
#   humidgas_feature_option(HUMIDGAS_BUILD_CLI "calculator" ${humidgas_parts})
#
#   # cli/CMakeLists.txt
#   find_package(CLI11 CONFIG QUIET)
#   humidgas_feature(HUMIDGAS_BUILD_CLI NEEDS CLI11_FOUND "CLI11 (Debian: libcli11-dev)")
#   if(NOT HUMIDGAS_BUILD_CLI)
#     return()
#   endif()
#
# A part of the calculator with packages of its own is decided after the
# calculator's targets; the calculator builds without it, and is told by a
# definition, so that it can answer that the part was not built:
#
#   humidgas_feature_option(HUMIDGAS_CHART_PNG "PNG and PDF chart output" ${humidgas_parts})
#
#   # cli/CMakeLists.txt
#   if(HUMIDGAS_CHART_PNG)                   # not OFF: look for its packages
#     find_package(PkgConfig QUIET)
#     pkg_check_modules(RSVG QUIET IMPORTED_TARGET librsvg-2.0 cairo-pdf)
#     humidgas_feature(HUMIDGAS_CHART_PNG
#       NEEDS RSVG_FOUND "librsvg and cairo (Debian: librsvg2-dev libcairo2-dev)")
#   endif()
#   if(HUMIDGAS_CHART_PNG)
#     target_sources(humidgas_cli_core PRIVATE chart_png.cpp)
#     target_link_libraries(humidgas_cli_core PRIVATE PkgConfig::RSVG)
#     target_compile_definitions(humidgas_cli_core PRIVATE HUMIDGAS_HAVE_CHART_PNG=1)
#   endif()
#
# and the base preset sets the option ON, ./dev gets a package group for it
# and the README's table of options a row.
#
# humidgas_feature() sets the option's variable in the calling scope to ON or
# OFF, so every later `if(<option>)` in that directory and below reads the
# outcome.

# humidgas_feature_option(<option> "<what it builds, without an article>" <default>)
function(humidgas_feature_option option what default)
  set(${option} ${default} CACHE STRING
    "humidgas ${what}: AUTO (built when its packages are found), ON (required) or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  set_property(GLOBAL PROPERTY ${option}_WHAT "${what}")
endfunction()

# humidgas_feature(<option> [NEEDS <found-variable> "<package, Debian name>"]...)
function(humidgas_feature option)
  get_property(what GLOBAL PROPERTY ${option}_WHAT)
  string(TOUPPER "${${option}}" mode)
  if(NOT mode STREQUAL "AUTO")
    if(${option})
      set(mode ON)
    else()
      set(mode OFF)
    endif()
  endif()
  if(mode STREQUAL "OFF")
    set(${option} OFF PARENT_SCOPE)
    return()
  endif()

  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NEEDS")
  set(missing "")
  list(LENGTH arg_NEEDS count)
  set(i 0)
  while(i LESS count)
    list(GET arg_NEEDS ${i} found)
    math(EXPR i "${i} + 1")
    list(GET arg_NEEDS ${i} package)
    math(EXPR i "${i} + 1")
    if(NOT ${found})
      list(APPEND missing "${package}")
    endif()
  endwhile()

  if(missing STREQUAL "")
    set(${option} ON PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing ", " missing)
  if(mode STREQUAL "ON")
    message(FATAL_ERROR "humidgas: the ${what} needs ${missing}, not found; "
      "install it, or configure with -D${option}=AUTO to build without the ${what}")
  endif()
  message(NOTICE "humidgas: no ${what}: ${missing} not found; "
    "install it, or configure with -D${option}=OFF to build without looking")
  set(${option} OFF PARENT_SCOPE)
endfunction()
