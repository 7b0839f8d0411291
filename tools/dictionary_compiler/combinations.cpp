/*
 * Reads a list of entity combinations by recursive descent and multiplies it out. Commas append
 * alternatives, a plus joins every alternative on its left with every one on its right, and
 * brackets lead from ParseFactor back to ParseCombinations.
 */
#include "dictionary_compiler/combinations.h"

namespace pelorin::express {
namespace {

Combinations Product(const Combinations& heads, const Combinations& tails) {
  Combinations products;
  for (const Names& head : heads) {
    for (const Names& tail : tails) {
      Names& product = products.emplace_back(head);
      product.insert(product.end(), tail.begin(), tail.end());
    }
  }
  return products;
}

Combinations ParseFactor(Scanner& scanner, const Schema& schema, const Choices& choices) {
  if (scanner.Accept("(")) {
    Combinations inner = ParseCombinations(scanner, schema, choices);
    scanner.Expect(")");
    return inner;
  }
  const std::string name = scanner.Name();
  // A choice wins over an entity of the same name and brings in its whole list, as if it stood in
  // brackets.
  if (choices.contains(name)) return choices.at(name);
  if (!schema.entities.contains(name)) throw CompileError(name + " is no entity and no choice");
  return {Names{name}};
}

}  // namespace

Combinations ParseCombinations(Scanner& scanner, const Schema& schema, const Choices& choices) {
  Combinations list;
  do {
    Combinations term = ParseFactor(scanner, schema, choices);
    while (scanner.Accept("+")) term = Product(term, ParseFactor(scanner, schema, choices));
    list.insert(list.end(), term.begin(), term.end());
  } while (scanner.Accept(","));
  return list;
}

}  // namespace pelorin::express
