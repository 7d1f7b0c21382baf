# Installs the built library into a scratch prefix and checks the tree
# (installed_tree.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/installed_tree.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
check_installed_tree(${prefix} ${WORK_DIR}/check)
