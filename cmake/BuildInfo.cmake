# Writes BuildInfo.hpp with the commit the game is built from: run at every build (cmake -P),
# it rewrites the header only when the commit changes, so nothing rebuilds otherwise.
# In: SOURCE_DIR, OUTPUT.
set(commit unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # Only the game's own checkout counts, not a repository that happens to contain the sources.
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  file(REAL_PATH "${SOURCE_DIR}" source_real)
  if(top)
    file(REAL_PATH "${top}" top)
  endif()
  if(NOT failed AND head AND top STREQUAL source_real)
    set(commit "${head}")
    # Uncommitted changes to tracked files make it a different game from that commit.
    # No optional locks: a build must never hold up the developer's own git commands.
    execute_process(COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${SOURCE_DIR}" status --porcelain
      --untracked-files=no OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      set(commit "${commit}-dirty")
    endif()
  endif()
endif()
set(text "// Generated at build time by cmake/BuildInfo.cmake.\n#pragma once\n#define BUSPARKING_COMMIT \"${commit}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
