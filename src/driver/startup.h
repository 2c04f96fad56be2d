// Start-up: the option defaults and every table that depends on no option, built once
// before the first command is read. Tools and tests call start_up_init too.
#pragma once

namespace veskar {

void start_up_init();

}  // namespace veskar
