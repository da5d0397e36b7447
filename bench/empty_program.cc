// The floor of a start: a program that does nothing, linked with the same
// shared libraries as webpages, which bench/run spawns in turn with it.
#include <iostream>

int main() { std::cout << ""; }
