# Script threads using the world's entities while another loads and unloads
# it, and a script thread seeing the main state's entities.
q47_label_cases(thread test_worldscript "^q47worldEntitiesTest\\.AScriptThreadSeesTheSameEntities$")
q47_label_tests(thread q47host "^worldscript/world_threads$")
# Every engine on while script threads load the world and add its entities
# again (the locks' order), and entities that monitor collisions destroyed
# while the physics thread steps them.
q47_label_tests(thread q47host "^worldscript/every_engine_threads$" "^worldscript/collisions_under_threads$")
# A world script that waits for a named lock a script thread holds while it
# asks for the world, and another thread's load while a world script runs.
q47_label_tests(thread q47host "^worldscript/world_script_calls$")
# An entity's script functions called from a script thread while the main
# state's script waits inside a call.
q47_label_tests(thread q47host "^worldscript/entity_script_threads$")
# A script thread's world loads, made from its own listener while the world
# script runs in the main state, meeting main-state listeners that publish
# into the thread's state.
q47_label_tests(thread q47host "^worldscript/world_load_exchange$")
