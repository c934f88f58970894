# The layering check (tests/layering): every library's folder, its direct links and what it passes
# on to whoever links it go to a file the check reads beside the sources' includes.
function(scrivelander_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    scrivelander_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

scrivelander_targets_of(${PROJECT_SOURCE_DIR} scrivelander_all_targets)
set(scrivelander_links "")
foreach(target ${scrivelander_all_targets})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "UTILITY")
    continue()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  # What the target links, and apart from it what it passes on to whoever links it.
  set(linked "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    if(libs)
      list(APPEND linked ${libs})
    endif()
  endforeach()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT passed)
    set(passed "")
  endif()
  string(APPEND scrivelander_links "${folder}\t${target}\t${linked}\t${passed}\t${type}\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/layering-links.txt "${scrivelander_links}")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME LayeringHolds
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/layering/check_layers.py
          ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/layering-links.txt)
add_test(NAME LayeringCheckCatchesEachBreak
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/layering/check_layers_test.py)
