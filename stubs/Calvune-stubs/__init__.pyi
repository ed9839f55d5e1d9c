"""Calvune pybind11 module"""

# The integer parameters (prime, factorial, n) are typed SupportsIndex, which
# is narrower than the binding's own signature line (SupportsInt |
# SupportsIndex): float has __int__, yet a float is refused with TypeError at
# run time, so a type checker should flag it.
#
# The module's functions carry only the binding's signature line, so help()
# shows no more; these docstrings are what an editor shows on hover. Each
# example's output is checked against the module by the tests.

from typing import SupportsFloat, SupportsIndex

def quadratic_formula(
    ax: SupportsFloat | SupportsIndex,
    bx: SupportsFloat | SupportsIndex,
    c: SupportsFloat | SupportsIndex,
) -> None:
    """Print the real roots of ax·x² + bx·x + c = 0 to standard output.

    Two lines, "X1: " and "X2: ", the root with +√D first; "No possible out
    come" when ax is 0 or there is no real root; otherwise nothing when an
    argument is NaN. Returns None.

    >>> Calvune.quadratic_formula(1, -3, 2)
    X1: 2
    X2: 1

    TypeError for a str, None or complex argument, or an int too large for a
    float.
    """

def Square_root(root: SupportsFloat | SupportsIndex) -> None:
    """Print "Square root: " and √root to standard output.

    A negative number prints a NaN ("nan" or "-nan", by platform). Returns
    None.

    >>> Calvune.Square_root(2)
    Square root: 1.41421

    TypeError for a str, None or complex argument, or an int too large for a
    float (Square_root(10**400)).
    """

def is_prime(prime: SupportsIndex) -> None:
    """Print whether an int is prime to standard output.

    "It is a prime number", "It is not a prime number", or "No prime number"
    for 1 and below. Returns None.

    >>> Calvune.is_prime(97)
    It is a prime number

    TypeError for a float (is_prime(7.0)) and for an int outside the 32-bit
    range (is_prime(2**31)).
    """

def factorial(factorial: SupportsIndex) -> None:
    """Print n! as Γ(n + 1), a float with six significant digits, to
    standard output.

    factorial(171) and above print inf, factorial(-1) inf, and a more
    negative n a NaN. Returns None.

    >>> Calvune.factorial(10)
    3.6288e+06

    TypeError for a float (factorial(5.0)) and for an int outside the 32-bit
    range.
    """

def circle_area(radius: SupportsFloat | SupportsIndex) -> None:
    """Print "Circle area: " and radius · 3.14159 · radius to standard
    output; π is taken to five decimals. Returns None.

    >>> Calvune.circle_area(2)
    Circle area: 12.5664

    TypeError for a str, None or complex argument, or an int too large for a
    float.
    """

def circle_circumference(radius: SupportsFloat | SupportsIndex) -> None:
    """Print radius · 6.28318530718 (2π) to standard output; a negative
    radius prints a negative length. Returns None.

    >>> Calvune.circle_circumference(1)
    6.28319

    TypeError for a str, None or complex argument, or an int too large for a
    float.
    """

def triangle_area(
    a: SupportsFloat | SupportsIndex,
    b: SupportsFloat | SupportsIndex,
    c: SupportsFloat | SupportsIndex,
) -> None:
    """Print the area of a triangle from its three sides (Heron's formula) to
    standard output.

    Sides that form no triangle print a NaN; negative sides are taken as
    they are. Returns None.

    >>> Calvune.triangle_area(3, 4, 5)
    6

    TypeError for a str, None or complex argument, or an int too large for a
    float.
    """

def point_distance(
    x1: SupportsFloat | SupportsIndex,
    x2: SupportsFloat | SupportsIndex,
    y1: SupportsFloat | SupportsIndex,
    y2: SupportsFloat | SupportsIndex,
) -> None:
    """Print the distance between (x1, y1) and (x2, y2) to standard output.

    Mind the order: both x coordinates come first. Returns None.

    >>> Calvune.point_distance(x1=0, x2=3, y1=0, y2=4)
    5

    TypeError for a str, None or complex argument, or an int too large for a
    float.
    """

def standart_diviation(p: SupportsFloat | SupportsIndex, n: SupportsIndex) -> None:
    """Print √(p(1 − p) / n), the standard deviation of a proportion p in a
    sample of n, to standard output.

    For p strictly between 0 and 1, n = 0 prints inf and a negative n a NaN.
    Returns None.

    >>> Calvune.standart_diviation(0.5, 10)
    0.158114

    TypeError when n is missing or a float (standart_diviation(0.5, 2.0)),
    or outside the 32-bit range.
    """
