#pragma once
// The run-data record whose serial names new TIC files.
#include "config/run_data.h"
