# The install layout, twice: build/stage/{bin,libexec/vazadar,share/vazadar} in the build tree,
# filled after each build of a program, and `cmake --install` giving the same shape under a
# prefix. Programs find their resources and helpers through that shape in both.
set(VAZADAR_STAGE_DIR ${PROJECT_BINARY_DIR}/stage)
include(GNUInstallDirs)

# The shared resources, copied into the stage before any staged program is linked.
add_custom_target(vazadar-stage-share ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMENT "Staging share/vazadar"
  VERBATIM)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/vazadar)

# `destination` is "bin" or "libexec/vazadar". Called where `target` is made.
function(vazadar_stage_program target destination)
  add_dependencies(${target} vazadar-stage-share)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/${destination}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${VAZADAR_STAGE_DIR}/${destination}/
    VERBATIM)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
endfunction()
