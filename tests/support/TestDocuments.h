// SPDX-License-Identifier: MIT
// Documents that the tests and the fuzz targets build, and what TinyXML
// makes of them: the oracle that the shape scan and the checker are held to.
#ifndef CHANNELTYPE_TEST_TESTDOCUMENTS_H
#define CHANNELTYPE_TEST_TESTDOCUMENTS_H

#include <string>

class TiXmlDocument;

namespace TestDocuments {

// `levels` elements <name attributes>, each inside the one before, with
// `innermost` in the last: "<a><a>innermost</a></a>".
std::string Nested(
    int levels, const std::string& name, const std::string& attributes = "", const std::string& innermost = "");

// One empty element <name a0='V' a1='V' .../> with `count` attributes, each
// with the value `value`, or its own index when `value` is empty.
std::string WithAttributes(int count, const std::string& name, const std::string& value = "");

// The deepest element of a tree (the top level is depth 1) and the most
// attributes of one element.
struct TreeShape {
    int depth = 0;
    int attributes = 0;
    bool error = false; // TinyXML set the document's error flag
};

// The shape of the tree TinyXML built, also when it stopped with an error
// (the partial tree is what its destructor walks). Iterative, so that the
// measurement itself does not recurse.
TreeShape MeasureTree(const TiXmlDocument& document);

} // namespace TestDocuments

#endif
