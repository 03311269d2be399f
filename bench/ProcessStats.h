#pragma once

// What the process costs the machine: CPU time used so far and memory held now.
double CpuSeconds();
double ResidentMegabytes();
