# The network's worker and the threads that use connections beside it.
targets+=(test_net)
pattern+='|ReliableDelivery|NetWorker|ConnectionManager|q47netThreads'
