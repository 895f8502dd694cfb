/*
 * Converts between a member's value object and Python, choosing the form by the member's class
 * type. Number, vector, matrix and text values are copied out by ReadPlainValue and stored by
 * WriteValue; both check that the object really has the type the class type names before using it.
 * Function and channel values are not copied: WrapValue makes a wrapper of their slot, and
 * WrapSharedValue has the session keep that wrapper so that later reads return the same Python
 * object. Callers sort the two groups with IsWrappedKind first.
 */
#include "python/MemberValues.h"

#include <algorithm>
#include <string>
#include <vector>

#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "python/Arguments.h"
#include "python/Errors.h"
#include "python/PyChannelValue.h"
#include "python/PyFunctionValue.h"

namespace py = pybind11;

namespace {

// New references, so that reading many values builds no temporaries.
PyObject* Floats(const float* numbers, Py_ssize_t count) {
  // The caller owns the returned tuple and must steal or store the reference. If a number cannot
  // be made, the partly filled tuple is released before the throw; CPython accepts its empty
  // places.
  PyObject* tuple = PyTuple_New(count);
  if (tuple == nullptr) throw py::error_already_set();
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* number = PyFloat_FromDouble(numbers[i]);
    if (number == nullptr) {
      Py_DECREF(tuple);
      throw py::error_already_set();
    }
    // PyTuple_SET_ITEM takes over the reference to number, so it is not released here.
    PyTuple_SET_ITEM(tuple, i, number);
  }
  return tuple;
}

py::object MatrixToPython(const MatrixValue& matrix) {
  PyObject* rows = PyTuple_New(4);
  if (rows == nullptr) throw py::error_already_set();
  // Ownership is taken before the rows are filled, so an exception from Floats releases the outer
  // tuple and the rows already in it.
  py::object owned = py::reinterpret_steal<py::object>(rows);
  for (Py_ssize_t row = 0; row < 4; ++row) {
    // Row 2, for example, takes elements 8 to 11.
    PyTuple_SET_ITEM(rows, row, Floats(matrix.elements + 4 * row, 4));
  }
  return owned;
}

[[noreturn]] void WrongKind(const std::string& what) {
  throw ModuleRefused(what + ": the value object is not of the member's kind");
}

// The numbers of a sequence (not a str), exactly `count` of them.
std::vector<float> Numbers(py::handle given, size_t count,
                           const std::string& what, const char* form) {
  // A str passes Python's sequence check too, so it is turned away by name, before its length or
  // characters are looked at.
  if (PyUnicode_Check(given.ptr()) || !PySequence_Check(given.ptr())) {
    throw py::type_error(what + " must be " + form + ", not " +
                         Py_TYPE(given.ptr())->tp_name);
  }
  py::sequence items = py::reinterpret_borrow<py::sequence>(given);
  if (items.size() != count) {
    throw py::value_error(what + " must be " + form + ", not " +
                          std::to_string(items.size()) + " items");
  }
  std::vector<float> numbers;
  for (py::handle item : items) {
    numbers.push_back(FloatFromPython(item, what.c_str()));
  }
  return numbers;
}

MatrixValue MatrixFromPython(py::handle given, const std::string& what) {
  const char* form = "four rows of four numbers, or sixteen numbers";
  if (PyUnicode_Check(given.ptr()) || !PySequence_Check(given.ptr())) {
    throw py::type_error(what + " must be " + form + ", not " +
                         Py_TYPE(given.ptr())->tp_name);
  }
  py::sequence items = py::reinterpret_borrow<py::sequence>(given);
  MatrixValue matrix;
  std::vector<float> numbers;
  // The length alone decides the form: 16 items are read as plain numbers, 4 items as rows that
  // must each hold four. Either way exactly sixteen numbers reach the copy below; with rows, the
  // second one lands in elements 4 to 7.
  if (items.size() == 16) {
    numbers = Numbers(given, 16, what, form);
  } else if (items.size() == 4) {
    for (py::handle row : items) {
      std::vector<float> part = Numbers(row, 4, what, form);
      numbers.insert(numbers.end(), part.begin(), part.end());
    }
  } else {
    throw py::value_error(what + " must be " + form + ", not " +
                          std::to_string(items.size()) + " items");
  }
  std::copy(numbers.begin(), numbers.end(), matrix.elements);
  return matrix;
}

}  // namespace

// A missing value object gives None, and so does a class type without a case here, which includes
// function and channel. A value object of another type than the class type names leaves the switch
// by break and ends in WrongKind.
py::object ReadPlainValue(MemberInstance* value, int classType) {
  if (value == nullptr) return py::none();
  switch (classType) {
    case kClassTypeValue:
      if (IItemValue* number = KindOf<IItemValue>(value)) {
        return py::reinterpret_steal<py::object>(
            PyFloat_FromDouble(number->GetValue()));
      }
      break;
    case kClassTypeVector:
      if (IItemVector* vector = KindOf<IItemVector>(value)) {
        const VectorValue v = vector->GetVector();
        const float xyz[3] = {v.x, v.y, v.z};
        return py::reinterpret_steal<py::object>(Floats(xyz, 3));
      }
      break;
    case kClassTypeMatrix:
      if (IItemMatrix* matrix = KindOf<IItemMatrix>(value)) {
        return MatrixToPython(matrix->GetMatrix());
      }
      break;
    case kClassTypeText:
      if (IItemText* text = KindOf<IItemText>(value)) {
        const char* held = text->GetText();
        // A text value may hold no string at all, which reads as None and not as an empty str.
        if (held == nullptr) return py::none();
        return TextToPython(held, std::string::npos);
      }
      break;
    default:
      return py::none();
  }
  WrongKind("a member value");
}

py::object WrapValue(const ValueSlot& slot, int classType) {
  if (classType == kClassTypeFunction) return py::cast(PyFunctionValue(slot));
  return py::cast(PyChannelValue(slot));
}

py::object WrapSharedValue(const std::shared_ptr<Session>& session,
                           InterfaceMember* member,
                           const Handle<InterfaceCombination>* combination,
                           int classType) {
  // Raw() does not check the Life, so the caller must already have checked the combination with
  // Get(). A null owner is the key for the member's default.
  InterfaceCombination* owner =
      combination != nullptr ? combination->Raw() : nullptr;
  if (py::handle kept = session->FindSharedValue(member, owner)) {
    return py::reinterpret_borrow<py::object>(kept);
  }
  Handle<InterfaceMember> handle(session, member, "member");
  py::object made = WrapValue(combination != nullptr
                                  ? ValueSlot::OfTemplate(*combination, handle)
                                  : ValueSlot::OfDefault(handle),
                              classType);
  session->KeepSharedValue(member, owner, made);
  return made;
}

// Each conversion finishes before the setter is called, so an argument that does not fit raises
// and leaves the old value in place.
void WriteValue(MemberInstance* value, int classType, py::handle given,
                const std::string& what) {
  if (value == nullptr) {
    throw ModuleRefused(what + " has no value object to set");
  }
  switch (classType) {
    case kClassTypeValue:
      if (IItemValue* number = KindOf<IItemValue>(value)) {
        number->SetValue(FloatFromPython(given, what.c_str()));
        return;
      }
      break;
    case kClassTypeVector:
      if (IItemVector* vector = KindOf<IItemVector>(value)) {
        std::vector<float> xyz = Numbers(given, 3, what, "three numbers");
        vector->SetVector({xyz[0], xyz[1], xyz[2]});
        return;
      }
      break;
    case kClassTypeMatrix:
      if (IItemMatrix* matrix = KindOf<IItemMatrix>(value)) {
        matrix->SetMatrix(MatrixFromPython(given, what));
        return;
      }
      break;
    case kClassTypeText:
      if (IItemText* text = KindOf<IItemText>(value)) {
        text->SetText(TextFromPython(given, what.c_str()).c_str());
        return;
      }
      break;
    // These are refused whatever is given, without looking at the value object; the TypeError
    // points the script to the wrapper's attributes.
    case kClassTypeFunction:
    case kClassTypeChannel:
      throw py::type_error(
          what + " is a " +
          (classType == kClassTypeFunction ? "function" : "channel") +
          " value: change it through its attributes");
    default:
      throw ModuleRefused(what + " has no kind of value");
  }
  WrongKind(what);
}
