# Entities moved by physics steps on one thread while another reads them.
targets+=(test_world)
pattern+='|EntityEnginesTest.ThreadedSteps|EntityEnginesTest.StepsGoOn|EntityEnginesTest.FramesFollow'
# Script threads using the world's entities while another loads and unloads it.
pattern+='|worldscript/world_threads'
