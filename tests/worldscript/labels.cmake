# Script threads using the world's entities while another loads and unloads
# it, and a script thread seeing the main state's entities.
q47_label_cases(thread test_worldscript "^q47worldEntitiesTest\\.AScriptThreadSeesTheSameEntities$")
q47_label_tests(thread q47host "^worldscript/world_threads$")
