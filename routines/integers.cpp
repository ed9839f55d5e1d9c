// The prime test and the factorial.
#include "routines.hpp"
#include "strong_test.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace calvune {

namespace {

// Every odd composite below 2^31 that passes the strong test to base 2.
constexpr std::uint32_t pseudoprimes[] = {
#include "pseudoprimes.inc"
};

// For n >= 2: trial division by the primes up to 37 settles most numbers at
// once, one strong test and a look-up in the table of the composites that
// pass it the rest, in a time that does not grow with n.
bool prime(std::uint32_t n) {
    static constexpr std::uint32_t small_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    for (const std::uint32_t p : small_primes) {
        if (n % p == 0) {
            return n == p;
        }
    }
    // No factor up to 37, so below 41 * 41 n is prime.
    if (n < 41 * 41) {
        return true;
    }
    return passes_strong_test_base2(n) &&
           !std::binary_search(std::begin(pseudoprimes), std::end(pseudoprimes), n);
}

} // namespace

Lines is_prime(int prime_candidate) {
    Lines out;
    if (prime_candidate <= 1) {
        out << "No prime number\n";
    } else if (prime(static_cast<std::uint32_t>(prime_candidate))) {
        out << "It is a prime number\n";
    } else {
        out << "It is not a prime number\n";
    }
    return out;
}

Lines factorial(int factorial) {
    // n + 1 is formed in 64 bits: for the largest int the 32-bit sum would
    // overflow. Gamma(n + 1) = n! for n >= 0; it is +inf at 0 (n = -1), NaN at
    // the negative integers, and overflows to +inf from n = 171 on.
    const long long shifted = static_cast<long long>(factorial) + 1;
    Lines out;
    out << std::tgamma(static_cast<double>(shifted)) << "\n";
    return out;
}

} // namespace calvune
