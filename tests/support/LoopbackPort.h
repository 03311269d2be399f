#pragma once

// A free TCP port on 127.0.0.1, as the system gives it (0 when it gives none).
int FreeLoopbackPort();
