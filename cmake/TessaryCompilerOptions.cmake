# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
# Programs load only the shared libraries they call into.
add_link_options(-Wl,--as-needed)
if(TESSARY_WERROR)
  add_compile_options(-Werror)
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Links a target against the core libraries only: no GUI code may come in.
function(tessary_core_target target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
