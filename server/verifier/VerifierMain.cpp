// morvane-verifier: the world table server's replay verifier (VerifierWorker.h).
#include "VerifierWorker.h"

int main(int argc, char **argv) {
    RunVerifierWorker(argc, argv);
}
