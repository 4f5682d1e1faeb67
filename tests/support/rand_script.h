// Scripted rand() for tests of code whose draws come in a fixed order: the
// values the code under test will draw are read ahead, then the generator is
// seeded again so the code draws the same ones.
#ifndef RUVO_TESTS_RAND_SCRIPT_H
#define RUVO_TESTS_RAND_SCRIPT_H

#include <cstdlib>
#include <functional>
#include <vector>

// The next n values rand() gives after srand(seed), with the generator seeded
// again for them.
inline std::vector<int> script_rand(unsigned seed, int n)
{
    std::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < n; i++)
        draws.push_back(std::rand());
    std::srand(seed);
    return draws;
}

// The first seed whose first n draws pass the test, with the generator seeded
// for it: a way to script one particular draw.
inline unsigned seed_where(int n, const std::function<bool(const std::vector<int> &)> &test)
{
    for (unsigned seed = 1;; seed++)
        if (test(script_rand(seed, n)))
            return seed;
}

#endif
