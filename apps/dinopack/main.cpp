/*
 * Sets the log level to Warning, then returns Run's exit code.
 */
#include <iostream>

#include "dinopack/Dinopack.h"
#include "engine/log/Log.h"

int main(int argc, char** argv) {
  engine::Log::Init(engine::LogLevel::Warning);
  return dinopack::Run(argc, argv, std::cout, std::cerr);
}
