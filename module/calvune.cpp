// Import entry and module body of Calvune: the one list of the nine
// functions in module/. docs/functions.md
#include "arguments.hpp"
#include "output.hpp"
#include "routines.hpp"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

// The bound function of a routine: it takes the module's argument types,
// computes the text with the interpreter lock held, and prints it.
template <typename... Args>
auto printed(calvune::Lines (*routine)(Args...), calvune::Interpreter interpreter) {
    return [routine, interpreter](calvune::Argument<Args>... args) {
        calvune::print(routine(args...), interpreter);
    };
}

} // namespace

PYBIND11_MODULE(Calvune, m) {
    using namespace calvune;
    using py::arg;
    m.doc() = "Calvune pybind11 module";
    const Interpreter in = prepare_streams();

    m.def("quadratic_formula", printed(quadratic_formula, in), arg("ax"), arg("bx"), arg("c"));
    m.def("Square_root", printed(square_root, in), arg("root"));
    m.def("is_prime", printed(is_prime, in), arg("prime"));
    m.def("factorial", printed(factorial, in), arg("factorial"));
    m.def("circle_area", printed(circle_area, in), arg("radius"));
    m.def("circle_circumference", printed(circle_circumference, in), arg("radius"));
    m.def("triangle_area", printed(triangle_area, in), arg("a"), arg("b"), arg("c"));
    m.def("point_distance", printed(point_distance, in), arg("x1"), arg("x2"), arg("y1"),
          arg("y2"));
    m.def("standart_diviation", printed(standart_diviation, in), arg("p"), arg("n"));
}
