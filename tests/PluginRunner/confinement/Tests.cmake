# SPDX-License-Identifier: GPL-3.0-or-later
# The confinement's tests start a probe that confines itself as the runner
# does and then makes one attempt.
add_executable(runner-confinement-probe PluginRunner/confinement/helpers/RunnerConfinementProbe.cpp)
target_link_libraries(runner-confinement-probe PRIVATE NorvelRunnerConfinement)
set_target_properties(runner-confinement-probe PROPERTIES AUTOMOC OFF)
add_dependencies(PluginRunnerTests runner-confinement-probe)
target_compile_definitions(PluginRunnerTests PRIVATE
  NORVEL_CONFINEMENT_PROBE="$<TARGET_FILE:runner-confinement-probe>")
target_link_libraries(PluginRunnerTests PRIVATE NorvelRunnerConfinement)

# The runner as built with a compromised JavaScript engine, which makes the
# attempt its script names on the compute thread.
add_executable(runner-compromised-engine PluginRunner/confinement/helpers/RunnerCompromisedEngine.cpp)
target_link_libraries(runner-compromised-engine PRIVATE NorvelRunnerProcess)
set_target_properties(runner-compromised-engine PROPERTIES AUTOMOC OFF)
add_dependencies(PluginRunnerTests runner-compromised-engine)
target_compile_definitions(PluginRunnerTests PRIVATE
  NORVEL_COMPROMISED_RUNNER="$<TARGET_FILE:runner-compromised-engine>")
