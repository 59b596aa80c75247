# Writes the shell's page scripts into a C++ source as raw string literals.
# Inputs: SCRIPT_DIR, OUTPUT, SCRIPTS (list of "file:member" in injection order), FUNCTION (default
# shell_global_scripts), the function that gives them.
if(NOT FUNCTION)
  set(FUNCTION shell_global_scripts)
endif()
set(body "// Generated from the shell's page scripts; do not edit.\n#include \"app_description.h\"\n\nnamespace kestovar {\nstd::vector<GlobalScript> ${FUNCTION}() {\n    return {\n")
foreach(entry IN LISTS SCRIPTS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 member)
  file(READ "${SCRIPT_DIR}/${file}.js" source)
  string(APPEND body "        {\"${member}\", R\"KESTOVAR_JS(${source})KESTOVAR_JS\"},\n")
endforeach()
string(APPEND body "    };\n}\n}  // namespace kestovar\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
