# The worker's and the wire's tests: the runner's own libraries. Included from
# tests/CMakeLists.txt, so the current source folder is tests/.
target_link_libraries(PluginRunnerTests PRIVATE NorvelRunnerCore)
