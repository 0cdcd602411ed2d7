// SPDX-License-Identifier: GPL-3.0-or-later
// The examples folder of the API 4 scaffold: one plugin that answers every
// kind of result and uses every permission and editor contribution, with a
// test case per example. The guide shows these same texts, so running the
// folder's tests checks the guide.
#include "Editor/plugins/PluginScaffoldTemplates.h"

namespace nv::PluginScaffoldTemplates {

namespace {

// Supplies the manifest, script and test cases of one example plugin as three literals, each
// handed out by a small function at the end. The three depend on each other. The manifest declares
// what the script uses: the "script" block leads to the render.block event, the "document.open"
// trigger to the event of that name, and networkHosts lists the host of the one address the script
// requests. The cases repeat the script's answers word for word. A changed label, path or message
// in the script therefore needs the same change in the cases, and a new ability may need a
// manifest entry too.
constexpr char examplesManifestText[] = R"json({
  "api": 4,
  "contributions": {
    "blocks": [
      {"language": "norvel-count", "renderer": "script"},
      {"language": "norvel-note", "renderer": "text"},
      {"language": "norvel-steps", "renderer": "table"},
      {"language": "norvel-chart", "renderer": "barChart"}
    ],
    "completions": [
      {"insert": "- [ ] ", "label": "Task line", "trigger": ";task"}
    ],
    "inline": [
      {"name": "due", "style": "badge"},
      {"name": "run", "style": "command"}
    ]
  },
  "format": 4,
  "id": "org.example.examples",
  "name": "Plugin examples",
  "networkHosts": ["example.com"],
  "permissions": [
    "workspace.read",
    "document.read",
    "document.write",
    "attachment.read",
    "attachment.write",
    "network.request",
    "automation.run",
    "view.present",
    "editor.extend"
  ],
  "scope": "document",
  "triggers": ["document.open"],
  "ui": {"fields": [], "schema": 1},
  "version": "1.0.0"
}
)json";

// Events are tested before the first line of the text, and that order matters. A refresh arrives
// with a document that still starts with "view" and must answer "Refreshed", not "Files"; a
// rendered block has a body such as "one two three", which names no example and would end in the
// error. Other events fall through to the switch. The name is trimmed, so a carriage return or
// spaces after it do no harm. "read-document" looks for the response "other" before asking for it,
// which makes the second run answer the text. filesView shows an empty table when there is no
// workspace.
constexpr char examplesCommandText[] = R"js(// One plugin that shows every kind of result. The first line of the
// document names the example; a run that an event started answers that
// event. tests/cases.json holds one test case per example.

/**
 * A 1 x 1 PNG picture, Base64.
 */
const dot = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

/**
 * A tool view: text, a table of the workspace's files and a button.
 * @param {Snapshot} snapshot
 * @param {string} heading
 * @returns {Result}
 */
function filesView(snapshot, heading) {
  const files = snapshot.workspace ? snapshot.workspace.files : [];
  return {
    kind: "view",
    view: {
      title: "Workspace files",
      placement: "sidebar",
      sections: [
        { kind: "text", text: heading + ": " + files.length + " files" },
        { kind: "table", columns: ["File", "Kind"], rows: files.map((file) => [file.path, file.kind]) },
        { kind: "action", id: "refresh", label: "Refresh" },
      ],
    },
  };
}

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const event = snapshot.event;
  // A ```norvel-count fence: its body is the text; answer what it shows.
  if (event && event.kind === "render.block") {
    const words = snapshot.text.split(/\s+/).filter((word) => word.length > 0).length;
    return { kind: "text", text: words + " words" };
  }
  // The "document.open" trigger: an automation reports one line.
  if (event && event.kind === "document.open") {
    return { kind: "text", text: "Opened " + snapshot.workspace.document };
  }
  // The Refresh button of the tool view.
  if (event && event.kind === "view.action" && event.action === "refresh") return filesView(snapshot, "Refreshed");

  const text = snapshot.text;
  const example = text.split("\n")[0].trim();
  switch (example) {
    case "text":
      return { kind: "text", text: "Hello from the plugin" };
    case "edits":
      return { kind: "edits", edits: [{ start: text.length, end: text.length, text: "\n- [ ] New task" }] };
    case "noop":
      return { kind: "noop" };
    case "read-document": {
      const answer = snapshot.responses.find((response) => response.id === "other");
      if (answer) return { kind: "text", text: answer.value };
      return { kind: "request", request: { id: "other", kind: "document.read", path: "Other.md" } };
    }
    case "read-attachment":
      return { kind: "request", request: { id: "cover", kind: "attachment.read", path: "images/cover.png" } };
    case "network":
      return {
        kind: "request",
        request: { id: "page", kind: "network.request", url: "https://example.com/", method: "GET" },
      };
    case "write-note":
      return { kind: "workspaceWrites", writes: [{ kind: "document", path: "New note.md", text: "# New note\n" }] };
    case "write-attachment":
      return { kind: "workspaceWrites", writes: [{ kind: "attachment", path: "images/dot.png", base64: dot }] };
    case "view":
      return filesView(snapshot, "Files");
    default:
      return { kind: "error", code: "unsupported-input", message: "Start the document with the name of an example." };
  }
}
)js";

// Each case pairs a snapshot with the exact result the script gives for it. Where a workspace is
// present it has the same three files, which is why both views expect "3 files" and three rows;
// another file means changing both. "read-document" has two cases with the same text: empty
// responses expect the request, a response "other" expects its value. In "edits" the text has 5 +
// 1 + 7 = 13 units, hence the insertion at 13..13, and expectedText holds the document after it.
// "fence" has no workspace, as that branch reads only the text. The picture's Base64 must equal
// the script's constant.
constexpr char examplesCasesText[] = R"json([
  {
    "expectedResult": {
      "kind": "text",
      "text": "Hello from the plugin"
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "text\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "text"
  },
  {
    "expectedResult": {
      "edits": [
        {
          "end": 13,
          "start": 13,
          "text": "\n- [ ] New task"
        }
      ],
      "kind": "edits"
    },
    "expectedText": "edits\n# Tasks\n- [ ] New task",
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "edits\n# Tasks",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "edits"
  },
  {
    "expectedResult": {
      "kind": "noop"
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "noop\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "noop"
  },
  {
    "expectedResult": {
      "code": "unsupported-input",
      "kind": "error",
      "message": "Start the document with the name of an example."
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "something else\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "error"
  },
  {
    "expectedResult": {
      "kind": "request",
      "request": {
        "id": "other",
        "kind": "document.read",
        "path": "Other.md"
      }
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "read-document\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "read-document-request"
  },
  {
    "expectedResult": {
      "kind": "text",
      "text": "# Other"
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [
        {
          "id": "other",
          "kind": "text",
          "value": "# Other"
        }
      ],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "read-document\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "read-document-answer"
  },
  {
    "expectedResult": {
      "kind": "request",
      "request": {
        "id": "cover",
        "kind": "attachment.read",
        "path": "images/cover.png"
      }
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "read-attachment\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "read-attachment"
  },
  {
    "expectedResult": {
      "kind": "request",
      "request": {
        "id": "page",
        "kind": "network.request",
        "method": "GET",
        "url": "https://example.com/"
      }
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "network\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "network"
  },
  {
    "expectedResult": {
      "kind": "workspaceWrites",
      "writes": [
        {
          "kind": "document",
          "path": "New note.md",
          "text": "# New note\n"
        }
      ]
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "write-note\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "write-note"
  },
  {
    "expectedResult": {
      "kind": "workspaceWrites",
      "writes": [
        {
          "base64": "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
          "kind": "attachment",
          "path": "images/dot.png"
        }
      ]
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "write-attachment\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "write-attachment"
  },
  {
    "expectedResult": {
      "kind": "view",
      "view": {
        "placement": "sidebar",
        "sections": [
          {
            "kind": "text",
            "text": "Files: 3 files"
          },
          {
            "columns": [
              "File",
              "Kind"
            ],
            "kind": "table",
            "rows": [
              [
                "Notes.md",
                "document"
              ],
              [
                "Other.md",
                "document"
              ],
              [
                "images/cover.png",
                "attachment"
              ]
            ]
          },
          {
            "id": "refresh",
            "kind": "action",
            "label": "Refresh"
          }
        ],
        "title": "Workspace files"
      }
    },
    "input": {
      "api": 4,
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "view\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "view"
  },
  {
    "expectedResult": {
      "kind": "view",
      "view": {
        "placement": "sidebar",
        "sections": [
          {
            "kind": "text",
            "text": "Refreshed: 3 files"
          },
          {
            "columns": [
              "File",
              "Kind"
            ],
            "kind": "table",
            "rows": [
              [
                "Notes.md",
                "document"
              ],
              [
                "Other.md",
                "document"
              ],
              [
                "images/cover.png",
                "attachment"
              ]
            ]
          },
          {
            "id": "refresh",
            "kind": "action",
            "label": "Refresh"
          }
        ],
        "title": "Workspace files"
      }
    },
    "input": {
      "api": 4,
      "event": {
        "action": "refresh",
        "kind": "view.action"
      },
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "view\n",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "view-refresh"
  },
  {
    "expectedResult": {
      "kind": "text",
      "text": "3 words"
    },
    "input": {
      "api": 4,
      "event": {
        "action": "norvel-count",
        "kind": "render.block"
      },
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "one two three"
    },
    "name": "fence"
  },
  {
    "expectedResult": {
      "kind": "text",
      "text": "Opened Notes.md"
    },
    "input": {
      "api": 4,
      "event": {
        "kind": "document.open"
      },
      "params": {},
      "responses": [],
      "scope": "document",
      "selection": {
        "end": 0,
        "start": 0
      },
      "text": "# Notes",
      "workspace": {
        "document": "Notes.md",
        "files": [
          {
            "kind": "document",
            "path": "Notes.md"
          },
          {
            "kind": "document",
            "path": "Other.md"
          },
          {
            "kind": "attachment",
            "path": "images/cover.png"
          }
        ],
        "links": []
      }
    },
    "name": "automation"
  }
]
)json";

}  // namespace

// Copies the literal into a new byte array on each call, so a caller may change its copy without
// touching the text kept here. The copy ends at the literal's terminating null, so the text must
// not contain a null character.
QByteArray examplesManifest() { return examplesManifestText; }
// Converted like the manifest. The literal is raw, so escapes such as \n and \s reach the script
// as written and are read by JavaScript, not by C++.
QByteArray examplesCommand() { return examplesCommandText; }
// Meant to go with examplesCommand: the expected results hold only for that script. Here too the
// literal is raw, so the \n inside the texts is JSON's escape and becomes a line feed when the
// cases are parsed.
QByteArray examplesCases() { return examplesCasesText; }

}  // namespace nv::PluginScaffoldTemplates
