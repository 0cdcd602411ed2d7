# SPDX-License-Identifier: GPL-3.0-or-later
# The JavaScript host's tests call the host, its allocator and the engine itself.
target_link_libraries(PluginRunnerTests PRIVATE NorvelJSHost quickjs)
