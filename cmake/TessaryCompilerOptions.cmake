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

# Marks a core target: it links the core libraries only, no GUI code may come
# in. tessary_check_core_targets() holds it to that.
function(tessary_core_target target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY TESSARY_CORE_TARGETS ${target})
endfunction()

# The libraries a target links, its own and those they link in turn (build
# targets only: system libraries such as Threads::Threads end the walk).
function(tessary_linked_targets target result)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(NOT items)
        continue()
      endif()
      foreach(item IN LISTS items)
        # $<LINK_ONLY:x> and the like: the name inside.
        string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${item})
        if(TARGET ${item})
          list(APPEND pending ${item})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${result} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a core target reaches a Qt library.
function(tessary_check_core_targets)
  get_property(core_targets GLOBAL PROPERTY TESSARY_CORE_TARGETS)
  foreach(target IN LISTS core_targets)
    tessary_linked_targets(${target} linked)
    foreach(item IN LISTS linked)
      if(item MATCHES "^Qt[0-9]*::")
        message(FATAL_ERROR "core target ${target} links ${item}: core targets take no Qt")
      endif()
    endforeach()
  endforeach()
endfunction()
