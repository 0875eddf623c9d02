/*
 * Turns SIGINT and SIGTERM into a flag to poll, and puts the former handlers back on destruction.
 */
#include "dinoherd/QuitSignal.h"

namespace dinoherd {
namespace {
// At file scope because a signal handler gets no object pointer.
volatile std::sig_atomic_t asked = 0;

extern "C" void OnQuit(int) { asked = 1; }
}  // namespace

QuitSignal::QuitSignal() {
  asked = 0;
  struct sigaction action {};
  action.sa_handler = OnQuit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

QuitSignal::~QuitSignal() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool QuitSignal::Asked() const { return asked != 0; }

}  // namespace dinoherd
