# SPDX-License-Identifier: GPL-3.0-or-later
# The worker's and the wire's tests: the runner's own libraries. Included from
# tests/CMakeLists.txt, so the current source folder is tests/.
target_link_libraries(PluginRunnerTests PRIVATE NorvelRunnerCore)

# The built runner, which the end-to-end tests start as the application will.
target_sources(PluginRunnerTests PRIVATE support/RunnerTestClient.cpp)
add_dependencies(PluginRunnerTests norvel-plugin-runner)
target_compile_definitions(PluginRunnerTests PRIVATE NORVEL_PLUGIN_RUNNER="$<TARGET_FILE:norvel-plugin-runner>")
