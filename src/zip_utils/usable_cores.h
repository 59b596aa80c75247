#pragma once

namespace kestovar::zip_utils {

// The cores this process may run on (its CPU affinity), at least 1.
unsigned usable_cores();

}  // namespace kestovar::zip_utils
