# The event registry: publications on several threads while listeners come
# and go, and a listener destroyed while another thread is calling it.
targets+=(test_events)
pattern+='|EventPublisher.ConcurrentPublishersAndSubscribers|EventListener.DestructionWaitsForACallOnAnotherThread'
