# Turns the GLSL files given in SOURCES (a ;-list) into one header, OUTPUT: for each file
# name.kind.glsl a constant kShader_name_kind holding its text. Run by the build whenever a
# shader changes, so the program never reads shader files at run time.
set(text "// Generated from src/frontend/shaders/*.glsl at build time; do not edit.\n#pragma once\n\nnamespace bp::shaders {\n")
foreach(src ${SOURCES})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "\\.glsl$" "" name ${name})
  string(REPLACE "." "_" name ${name})
  file(READ ${src} body)
  string(APPEND text "inline constexpr const char* kShader_${name} = R\"glsl(${body})glsl\";\n")
endforeach()
string(APPEND text "}  // namespace bp::shaders\n")
# Rewritten only when it changes, so a build that touched nothing recompiles nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
