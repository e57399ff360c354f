;A Nodelist difference for the demo, sent by the uplink into the file echo NODEDIFF.
