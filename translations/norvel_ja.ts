<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AppDocumentController</name>
    <message>
        <source>Your text stays in this window; closing it keeps a copy in “%1”, offered the next time Norvel starts.</source>
        <translation>テキストはこのウインドウに残ります。閉じると「%1」にコピーが保管され、次にNorvelを起動したときに表示されます。</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>別名で保存…</translation>
    </message>
    <message>
        <source>The document “%1” could not be opened.</source>
        <translation>書類「%1」を開けませんでした。</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>名称未設定</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>名称未設定 %1</translation>
    </message>
</context>
<context>
    <name>AppLanguage</name>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
</context>
<context>
    <name>AppearanceSettings</name>
    <message>
        <source>Theme</source>
        <translation>テーマ</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>Paragraph spacing adds extra space after paragraphs. Blank lines in the source keep their height.</source>
        <translation>段落の間隔は段落の後に余白を加えます。ソース内の空行の高さは変わりません。</translation>
    </message>
    <message>
        <source>Body Font</source>
        <translation>本文のフォント</translation>
    </message>
    <message>
        <source>Heading Font</source>
        <translation>見出しのフォント</translation>
    </message>
    <message>
        <source>Code Font</source>
        <translation>コードのフォント</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>行の幅</translation>
    </message>
    <message>
        <source>Line Spacing</source>
        <translation>行間</translation>
    </message>
    <message>
        <source>First Line Indent</source>
        <translation>字下げ</translation>
    </message>
    <message>
        <source>Paragraph Spacing</source>
        <translation>段落の間隔</translation>
    </message>
    <message>
        <source>Restore Typography Defaults</source>
        <translation>タイポグラフィをデフォルトに戻す</translation>
    </message>
    <message>
        <source>%1 pt</source>
        <translation>%1 pt</translation>
    </message>
    <message>
        <source>%1 (not installed)</source>
        <translation>%1（未インストール）</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>デフォルト</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>明朝体</translation>
    </message>
    <message>
        <source>Monospaced</source>
        <translation>等幅</translation>
    </message>
    <message>
        <source>Rounded</source>
        <translation>丸ゴシック</translation>
    </message>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message>
        <source>Narrow</source>
        <translation>狭い</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Wide</source>
        <translation>広い</translation>
    </message>
    <message>
        <source>Fit Window</source>
        <translation>ウインドウに合わせる</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>詰める</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Relaxed</source>
        <translation>ゆったり</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>1 em</source>
        <translation>1 文字</translation>
    </message>
    <message>
        <source>2 em</source>
        <translation>2 文字</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Small (4 pt)</source>
        <translation>小（4 pt）</translation>
    </message>
    <message>
        <source>Medium (8 pt)</source>
        <translation>中（8 pt）</translation>
    </message>
    <message>
        <source>Large (16 pt)</source>
        <translation>大（16 pt）</translation>
    </message>
</context>
<context>
    <name>BacklinksPanel</name>
    <message>
        <source>Backlinks</source>
        <translation>バックリンク</translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation>%1 以上</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Looking for links…</source>
        <translation>リンクを検索中…</translation>
    </message>
    <message>
        <source>No documents link here.</source>
        <translation>ここにリンクしている書類はありません。</translation>
    </message>
</context>
<context>
    <name>CloudVersionsView</name>
    <message>
        <source>Synced Versions</source>
        <translation>同期されたバージョン</translation>
    </message>
    <message>
        <source>Copy Version</source>
        <translation>バージョンをコピー</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>This version is empty.</source>
        <translation>このバージョンは空です。</translation>
    </message>
</context>
<context>
    <name>CloudWorkspaces</name>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Choose a synced folder to use as a workspace.</source>
        <translation>ワークスペースとして使用する同期フォルダを選択してください。</translation>
    </message>
    <message>
        <source>Select a folder that a sync service keeps in sync.</source>
        <translation>同期サービスで同期されているフォルダを選択してください。</translation>
    </message>
    <message>
        <source>Couldn’t Enable Synced Workspace</source>
        <translation>同期ワークスペースを有効にできませんでした</translation>
    </message>
</context>
<context>
    <name>CodeBlockMenu</name>
    <message>
        <source>Copy Code</source>
        <translation>コードをコピー</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>View</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>フォーマット</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>プラグイン</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>ウインドウ</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
</context>
<context>
    <name>DefaultFolder</name>
    <message>
        <source>Could not set up the default folder</source>
        <translation>デフォルトフォルダを設定できませんでした</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>フォルダを選択</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Could not load the welcome document template.</source>
        <translation>ようこそ書類のテンプレートを読み込めませんでした。</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Choose the folder to open when nothing else is open.</source>
        <translation>ほかに何も開いていないときに開くフォルダを選択してください。</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DocumentCommands</name>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>開く…</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>メニューを消去</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>最近使った項目を開く</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>別名で保存…</translation>
    </message>
    <message>
        <source>Revert to Saved</source>
        <translation>保存された状態に戻す</translation>
    </message>
</context>
<context>
    <name>DocumentExport</name>
    <message>
        <source>Untitled</source>
        <translation>名称未設定</translation>
    </message>
    <message>
        <source>White background, for printing</source>
        <translation>印刷用の白い背景</translation>
    </message>
</context>
<context>
    <name>DocumentFile</name>
    <message>
        <source>The document “%1” could not be saved.</source>
        <translation>書類「%1」を保存できませんでした。</translation>
    </message>
    <message>
        <source>Keep your changes in a copy in “%1”, offered the next time Norvel starts, or save them somewhere else.</source>
        <translation>変更内容を「%1」にコピーとして保管し次にNorvelを起動したときに表示するか、別の場所に保存してください。</translation>
    </message>
    <message>
        <source>Keep a Copy and Close</source>
        <translation>コピーを保管して閉じる</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>名称未設定</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>You don’t have permission to save “%1”.</source>
        <translation>「%1」を保存するためのアクセス権がありません。</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>別名で保存…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>The file was changed by another application.</source>
        <translation>ファイルはほかのアプリケーションによって変更されました。</translation>
    </message>
    <message>
        <source>Untitled.md</source>
        <translation>名称未設定.md</translation>
    </message>
    <message>
        <source>The file can’t be read.</source>
        <translation>ファイルを読み込めません。</translation>
    </message>
    <message>
        <source>“%1” was changed by another application.</source>
        <translation>「%1」はほかのアプリケーションによって変更されました。</translation>
    </message>
    <message>
        <source>Keep My Version</source>
        <translation>自分のバージョンを残す</translation>
    </message>
    <message>
        <source>Revert to the File</source>
        <translation>ファイルの内容に戻す</translation>
    </message>
    <message>
        <source>Decide Later</source>
        <translation>あとで決める</translation>
    </message>
    <message>
        <source>“%1” can’t be found on disk. Your text is still here; saving writes it again.</source>
        <translation>「%1」がディスク上に見つかりません。テキストはここに残っており、保存するともう一度書き込まれます。</translation>
    </message>
    <message>
        <source>Revert to the last saved version of “%1”?</source>
        <translation>「%1」を最後に保存したバージョンに戻しますか？</translation>
    </message>
    <message>
        <source>Your current changes will be lost.</source>
        <translation>現在の変更は失われます。</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>戻す</translation>
    </message>
    <message>
        <source>Do you want to save the changes made to the document “%1”?</source>
        <translation>書類「%1」に加えた変更を保存しますか？</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>保存しないと、変更内容は失われます。</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>保存しない</translation>
    </message>
</context>
<context>
    <name>EditingSettings</name>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>入力中にスペルをチェック</translation>
    </message>
    <message>
        <source>Show Word Count</source>
        <translation>単語数を表示</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>スタイルバーを表示</translation>
    </message>
    <message>
        <source>Move To-Dos to the Bottom When Checked</source>
        <translation>チェックした To-Do を下に移動</translation>
    </message>
</context>
<context>
    <name>EditorHeadingFoldButton</name>
    <message>
        <source>Expand Section</source>
        <translation>セクションを展開</translation>
    </message>
    <message>
        <source>Collapse Section</source>
        <translation>セクションを折りたたむ</translation>
    </message>
</context>
<context>
    <name>EditorToolbar</name>
    <message>
        <source>Styles Bar</source>
        <translation>スタイルバー</translation>
    </message>
    <message>
        <source>Hide Styles Bar</source>
        <translation>スタイルバーを隠す</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>スタイルバーを表示</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>本文</translation>
    </message>
    <message>
        <source>Heading %1</source>
        <translation>見出し %1</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>太字</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>取り消し線</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>インラインコード</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>リンク</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>箇条書き</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>番号付きリスト</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>ToDo リスト</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>コードブロック</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>見出し</translation>
    </message>
</context>
<context>
    <name>EditorViewCommands</name>
    <message>
        <source>Customize Toolbar…</source>
        <translation>ツールバーをカスタマイズ…</translation>
    </message>
    <message>
        <source>Show Word Count</source>
        <translation>単語数を表示</translation>
    </message>
    <message>
        <source>Word Count Details</source>
        <translation>単語数の詳細</translation>
    </message>
    <message>
        <source>Source Mode</source>
        <translation>ソースモード</translation>
    </message>
    <message>
        <source>Focus Mode</source>
        <translation>フォーカスモード</translation>
    </message>
    <message>
        <source>Typewriter Mode</source>
        <translation>タイプライターモード</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>実際のサイズ</translation>
    </message>
</context>
<context>
    <name>ExportCommands</name>
    <message>
        <source>Export</source>
        <translation>書き出す</translation>
    </message>
    <message>
        <source>PDF…</source>
        <translation>PDF…</translation>
    </message>
    <message>
        <source>HTML…</source>
        <translation>HTML…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>プリント…</translation>
    </message>
</context>
<context>
    <name>ExportError</name>
    <message>
        <source>The page could not be loaded (%1 %2).</source>
        <translation>ページを読み込めませんでした（%1 %2）。</translation>
    </message>
</context>
<context>
    <name>ExportText</name>
    <message>
        <source>This note is long, so the preview shows only its beginning. Open it in Norvel to see all of it.</source>
        <comment>Starts the Quick Look preview of a note too long to render whole</comment>
        <translation>このノートは長いため、プレビューには冒頭だけが表示されます。すべてを見るには Norvel で開いてください。</translation>
    </message>
    <message>
        <source>Image unavailable in preview</source>
        <translation>プレビューでは画像を表示できません</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>The file “%1” couldn’t be opened because there is no such file.</source>
        <translation>ファイル「%1」はありません。開けませんでした。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because you don’t have permission to view it.</source>
        <translation>ファイル「%1」を表示するためのアクセス権がないため、開けませんでした。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because it isn’t in the correct format.</source>
        <translation>ファイル「%1」は正しいフォーマットではないため、開けませんでした。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because the text encoding of its contents can’t be determined.</source>
        <translation>ファイル「%1」の内容のテキストエンコーディングを判別できないため、開けませんでした。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened.</source>
        <translation>ファイル「%1」を開けませんでした。</translation>
    </message>
    <message>
        <source>You don’t have permission to save the file “%1”.</source>
        <translation>ファイル「%1」を保存するためのアクセス権がありません。</translation>
    </message>
    <message>
        <source>The file name “%1” is invalid.</source>
        <translation>ファイル名「%1」は無効です。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be saved because a file with the same name already exists.</source>
        <translation>同じ名前のファイルがすでにあるため、ファイル「%1」を保存できませんでした。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be saved.</source>
        <translation>ファイル「%1」を保存できませんでした。</translation>
    </message>
    <message>
        <source>The operation on “%1” couldn’t be completed. (%2)</source>
        <translation>「%1」に対する操作を完了できませんでした。（%2）</translation>
    </message>
    <message>
        <source>The file doesn’t exist.</source>
        <translation>ファイルが存在しません。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because you don’t have permission to view it.</source>
        <translation>ファイルを表示するためのアクセス権がないため、開けませんでした。</translation>
    </message>
    <message>
        <source>You don’t have permission to save the file.</source>
        <translation>ファイルを保存するためのアクセス権がありません。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because it isn’t in the correct format.</source>
        <translation>ファイルのフォーマットが正しくないため、開けませんでした。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because the text encoding of its contents can’t be determined.</source>
        <translation>内容のテキストエンコーディングを判別できないため、ファイルを開けませんでした。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened.</source>
        <translation>ファイルを開けませんでした。</translation>
    </message>
    <message>
        <source>The file name is invalid.</source>
        <translation>ファイル名が無効です。</translation>
    </message>
    <message>
        <source>The file couldn’t be saved because a file with the same name already exists.</source>
        <translation>同じ名前のファイルがすでに存在するため、ファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>The file couldn’t be saved.</source>
        <translation>ファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>The operation couldn’t be completed. (%1)</source>
        <translation>操作を完了できませんでした。（%1）</translation>
    </message>
</context>
<context>
    <name>FileSettings</name>
    <message>
        <source>Sidebar</source>
        <translation>サイドバー</translation>
    </message>
    <message>
        <source>Folders stay first. Applies to all folder windows.</source>
        <translation>フォルダは常に先頭に表示されます。すべてのフォルダウインドウに適用されます。</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>並べ替え</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Date Created</source>
        <translation>作成日</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>変更日</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>ファイルの種類</translation>
    </message>
    <message>
        <source>Descending Order</source>
        <translation>降順</translation>
    </message>
    <message>
        <source>Show File Extensions</source>
        <translation>ファイル拡張子を表示</translation>
    </message>
    <message>
        <source>Show Hidden Files</source>
        <translation>隠しファイルを表示</translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation>添付ファイル</translation>
    </message>
    <message>
        <source>Save Images To</source>
        <translation>画像の保存先</translation>
    </message>
    <message>
        <source>assets Subfolder</source>
        <translation>assets サブフォルダ</translation>
    </message>
    <message>
        <source>Same Folder as Document</source>
        <translation>書類と同じフォルダ</translation>
    </message>
    <message>
        <source>Subfolder Named after Document</source>
        <translation>書類名のサブフォルダ</translation>
    </message>
    <message>
        <source>Custom Subfolder</source>
        <translation>カスタムサブフォルダ</translation>
    </message>
    <message>
        <source>Shared Folder</source>
        <translation>共有フォルダ</translation>
    </message>
    <message>
        <source>Subfolder Name</source>
        <translation>サブフォルダ名</translation>
    </message>
    <message>
        <source>Enter a folder name without slashes or colons.</source>
        <translation>スラッシュやコロンを含まないフォルダ名を入力してください。</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>選択…</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>フォルダを選択…</translation>
    </message>
    <message>
        <source>Applies to newly pasted, dropped and selected images. Existing images stay where they are.</source>
        <translation>新たにペースト、ドロップ、選択した画像に適用されます。既存の画像は元の場所に残ります。</translation>
    </message>
    <message>
        <source>Images outside the document folder use absolute paths. Previews and copies to other apps only include images inside the document folder.</source>
        <translation>書類フォルダ外の画像は絶対パスを使用します。プレビューや他のアプリへのコピーには書類フォルダ内の画像のみが含まれます。</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>前を検索</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>次を検索</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置き換え</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>すべてを置き換え</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>検索中…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1/%2 件</translation>
    </message>
    <message>
        <source>No Results</source>
        <translation>結果なし</translation>
    </message>
    <message>
        <source>Hide Replace</source>
        <translation>置き換えを隠す</translation>
    </message>
    <message>
        <source>Show Replace</source>
        <translation>置き換えを表示</translation>
    </message>
</context>
<context>
    <name>FindCommands</name>
    <message>
        <source>Find…</source>
        <translation>検索…</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>検索と置き換え…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>次を検索</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>前を検索</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>選択部分を検索に使用</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>選択部分へジャンプ</translation>
    </message>
    <message>
        <source>Find in Folder…</source>
        <translation>フォルダ内を検索…</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
</context>
<context>
    <name>FindReplace</name>
    <message>
        <source>Replace</source>
        <comment>Undo action name</comment>
        <translation>置換</translation>
    </message>
    <message>
        <source>Replace All</source>
        <comment>Undo action name</comment>
        <translation>すべてを置換</translation>
    </message>
</context>
<context>
    <name>FolderSearch</name>
    <message>
        <source>Search in Folder</source>
        <translation>フォルダ内を検索</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>消去</translation>
    </message>
    <message>
        <source>No Results for “%1”</source>
        <translation>「%1」の結果はありません</translation>
    </message>
    <message>
        <source>Check the spelling or try a new search.</source>
        <translation>スペルを確認するか、別の語句で検索してください。</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>折りたたむ</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展開</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>検索中…</translation>
    </message>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n 件の結果</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s)</source>
        <translation>
            <numerusform>%n 件の書類</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <comment>the results, then the documents they are in</comment>
        <translation>%2に %1</translation>
    </message>
</context>
<context>
    <name>FormatCommands</name>
    <message>
        <source>Heading %1</source>
        <translation>見出し %1</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>本文</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>デフォルトのハイライト</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>ヒント</translation>
    </message>
    <message>
        <source>Important</source>
        <translation>重要</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>デフォルト</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左揃え</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>中央揃え</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右揃え</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Insert Table</source>
        <translation>表を挿入</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>上に行を挿入</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>下に行を挿入</translation>
    </message>
    <message>
        <source>Insert Column Before</source>
        <translation>前に列を挿入</translation>
    </message>
    <message>
        <source>Insert Column After</source>
        <translation>後ろに列を挿入</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>行を上へ移動</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>行を下へ移動</translation>
    </message>
    <message>
        <source>Move Column Left</source>
        <translation>列を左へ移動</translation>
    </message>
    <message>
        <source>Move Column Right</source>
        <translation>列を右へ移動</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>行を削除</translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation>列を削除</translation>
    </message>
    <message>
        <source>Align Column</source>
        <translation>列の揃え</translation>
    </message>
    <message>
        <source>Copy Table As</source>
        <translation>表を別の形式でコピー</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>見出し</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>太字</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>取り消し線</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Highlight Color</source>
        <translation>ハイライトの色</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>リンク</translation>
    </message>
    <message>
        <source>Wiki Link</source>
        <translation>Wiki リンク</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>インラインコード</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>コードブロック</translation>
    </message>
    <message>
        <source>Copy Code Block</source>
        <translation>コードブロックをコピー</translation>
    </message>
    <message>
        <source>Inline Math</source>
        <translation>インライン数式</translation>
    </message>
    <message>
        <source>Math Block</source>
        <translation>数式ブロック</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>箇条書き</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>番号付きリスト</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>ToDo リスト</translation>
    </message>
    <message>
        <source>Toggle To-Do Done</source>
        <translation>ToDo の完了を切り替え</translation>
    </message>
    <message>
        <source>Move Done To-Dos to Bottom</source>
        <translation>完了した ToDo を下へ移動</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Callout</source>
        <translation>コールアウト</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>区切り線</translation>
    </message>
    <message>
        <source>Footnotes</source>
        <translation>脚注</translation>
    </message>
    <message>
        <source>Insert Footnote</source>
        <translation>脚注を挿入</translation>
    </message>
    <message>
        <source>Renumber Footnotes</source>
        <translation>脚注の番号を振り直す</translation>
    </message>
    <message>
        <source>YAML Front Matter</source>
        <translation>YAML フロントマター</translation>
    </message>
    <message>
        <source>Insert Date</source>
        <translation>日付を挿入</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Date and Time</source>
        <translation>日付と時刻</translation>
    </message>
    <message>
        <source>Short Date</source>
        <translation>短い日付</translation>
    </message>
    <message>
        <source>Time Only</source>
        <translation>時刻のみ</translation>
    </message>
    <message>
        <source>Move Line Up</source>
        <translation>行を上へ移動</translation>
    </message>
    <message>
        <source>Move Line Down</source>
        <translation>行を下へ移動</translation>
    </message>
    <message>
        <source>Increase Indent</source>
        <translation>インデントを増やす</translation>
    </message>
    <message>
        <source>Decrease Indent</source>
        <translation>インデントを減らす</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>変換</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>大文字にする</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>小文字にする</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>先頭を大文字にする</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>スタイルバーを表示</translation>
    </message>
    <message>
        <source>Show Outline</source>
        <translation>アウトラインを表示</translation>
    </message>
    <message>
        <source>Fold or Unfold Current Section</source>
        <translation>現在のセクションを折りたたむ/展開</translation>
    </message>
    <message>
        <source>Collapse All Sections</source>
        <translation>すべてのセクションを折りたたむ</translation>
    </message>
    <message>
        <source>Expand All Sections</source>
        <translation>すべてのセクションを展開</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>名称未設定</translation>
    </message>
</context>
<context>
    <name>GeneralSettings</name>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>The new language shows the next time you open the app.</source>
        <translation>新しい言語は次回アプリを開いたときに表示されます。</translation>
    </message>
    <message>
        <source>Relaunch Now</source>
        <translation>今すぐ再起動</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>デフォルトフォルダ</translation>
    </message>
    <message>
        <source>Use Standard Folder</source>
        <translation>標準フォルダを使用</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>ファイルマネージャで表示</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>選択…</translation>
    </message>
    <message>
        <source>Opens when nothing else is open at launch. File &gt; Open Default Folder opens it any time.</source>
        <translation>起動時にほかに何も開いていないときに開きます。「ファイル &gt; デフォルトフォルダを開く」でいつでも開けます。</translation>
    </message>
    <message>
        <source>Synced Workspaces</source>
        <translation>同期ワークスペース</translation>
    </message>
    <message>
        <source>Added folders appear above the existing folder tree in the sidebar.</source>
        <translation>追加したフォルダはサイドバーの既存のフォルダツリーの上に表示されます。</translation>
    </message>
    <message>
        <source>Add Synced Folder…</source>
        <translation>同期フォルダを追加…</translation>
    </message>
    <message>
        <source>Remove from Sidebar</source>
        <translation>サイドバーから削除</translation>
    </message>
</context>
<context>
    <name>HighlightColorButton</name>
    <message>
        <source>Highlight Color</source>
        <translation>ハイライトの色</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>デフォルトのハイライト</translation>
    </message>
</context>
<context>
    <name>ImageInsertion</name>
    <message>
        <source>Save the document before adding images</source>
        <translation>イメージを追加する前に書類を保存してください</translation>
    </message>
    <message>
        <source>Save the document first so image references have a location on disk.</source>
        <translation>イメージの参照先がディスク上に決まるよう、先に書類を保存してください。</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>ImagePreviewFailure</name>
    <message>
        <source>The image no longer exists.</source>
        <translation>イメージはもう存在しません。</translation>
    </message>
    <message>
        <source>This image format cannot be previewed.</source>
        <translation>このイメージフォーマットはプレビューできません。</translation>
    </message>
    <message>
        <source>The image could not be read.</source>
        <translation>イメージを読み込めませんでした。</translation>
    </message>
    <message>
        <source>The image exceeds the preview limits.</source>
        <translation>イメージがプレビューの制限を超えています。</translation>
    </message>
    <message>
        <source>The image is outside this workspace.</source>
        <translation>イメージはこのワークスペースの外にあります。</translation>
    </message>
</context>
<context>
    <name>InlineReplacement</name>
    <message>
        <source>Insert Image Embed</source>
        <comment>Undo action name</comment>
        <translation>イメージの埋め込みを挿入</translation>
    </message>
    <message>
        <source>Insert Link</source>
        <comment>Undo action name</comment>
        <translation>リンクを挿入</translation>
    </message>
</context>
<context>
    <name>ItemNameMessages</name>
    <message>
        <source>“%1” can’t be used as a name.</source>
        <translation>「%1」は名前として使用できません。</translation>
    </message>
    <message>
        <source>There’s already an item named “%1” here.</source>
        <translation>ここには「%1」という名前の項目がすでにあります。</translation>
    </message>
</context>
<context>
    <name>LinkConfirmation</name>
    <message>
        <source>Open “%1”?</source>
        <translation>「%1」を開きますか？</translation>
    </message>
    <message>
        <source>This link is opened by the application your desktop uses for “%1:” addresses.</source>
        <translation>このリンクは、デスクトップで「%1:」アドレスに使われているアプリケーションで開かれます。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
</context>
<context>
    <name>LinkMenu</name>
    <message>
        <source>Open Link</source>
        <translation>リンクを開く</translation>
    </message>
    <message>
        <source>Open Link in New Tab</source>
        <translation>新規タブでリンクを開く</translation>
    </message>
    <message>
        <source>Open Link in New Window</source>
        <translation>新規ウインドウでリンクを開く</translation>
    </message>
</context>
<context>
    <name>LinkNameRefresh</name>
    <message>
        <source>Update Link Name</source>
        <comment>Undo action name</comment>
        <translation>リンク名を更新</translation>
    </message>
</context>
<context>
    <name>MarkdownCallout</name>
    <message>
        <source>Note</source>
        <comment>Callout type</comment>
        <translation>メモ</translation>
    </message>
    <message>
        <source>Tip</source>
        <comment>Callout type</comment>
        <translation>ヒント</translation>
    </message>
    <message>
        <source>Important</source>
        <comment>Callout type</comment>
        <translation>重要</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>Callout type</comment>
        <translation>警告</translation>
    </message>
    <message>
        <source>Caution</source>
        <comment>Callout type</comment>
        <translation>注意</translation>
    </message>
</context>
<context>
    <name>MarkdownCheckController</name>
    <message>
        <source>Markdown check closed because the installed plugin changed.</source>
        <translation>インストールされているプラグインが変更されたため、Markdown チェックを閉じました。</translation>
    </message>
    <message>
        <source>The document changed. Run Markdown Check again to continue.</source>
        <translation>書類が変更されました。続けるには Markdown チェックをもう一度実行してください。</translation>
    </message>
    <message>
        <source>Markdown check closed because the document changed. Run it again to continue.</source>
        <translation>書類が変更されたため、Markdown チェックを閉じました。続けるにはもう一度実行してください。</translation>
    </message>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown チェック</translation>
    </message>
</context>
<context>
    <name>MarkdownCheckTexts</name>
    <message>
        <source>Locations refer to the Markdown source.</source>
        <translation>位置は Markdown ソース上の位置です。</translation>
    </message>
    <message>
        <source>Line %1, column %2</source>
        <translation>%1 行、%2 列</translation>
    </message>
    <message>
        <source>No issues found in the enabled checks.</source>
        <translation>有効なチェックで問題は見つかりませんでした。</translation>
    </message>
    <message>
        <source>Showing the first 200 issues. More issues may remain.</source>
        <translation>最初の 200 件の問題を表示しています。ほかにも問題が残っている可能性があります。</translation>
    </message>
    <message>
        <source>Heading levels should increase by one level at a time.</source>
        <translation>見出しのレベルは一度に 1 段階ずつ上げてください。</translation>
    </message>
    <message>
        <source>This link has an empty destination.</source>
        <translation>このリンクのリンク先が空です。</translation>
    </message>
    <message>
        <source>This image is missing alternative text.</source>
        <translation>この画像には代替テキストがありません。</translation>
    </message>
    <message>
        <source>This explicit reference has no definition.</source>
        <translation>この明示的な参照には定義がありません。</translation>
    </message>
    <message>
        <source>This document exceeds the 1 MiB plugin input limit.</source>
        <translation>この書類はプラグインの入力上限 1 MiB を超えています。</translation>
    </message>
    <message>
        <source>Markdown Check took too long. Run it again to continue.</source>
        <translation>Markdown チェックに時間がかかりすぎました。続けるにはもう一度実行してください。</translation>
    </message>
    <message>
        <source>Markdown Check could not complete. Your document was not changed.</source>
        <translation>Markdown チェックを完了できませんでした。書類は変更されていません。</translation>
    </message>
</context>
<context>
    <name>MarkdownEditorPane</name>
    <message>
        <source>The Operation Couldn’t Be Completed</source>
        <translation>操作を完了できませんでした</translation>
    </message>
    <message>
        <source>The linked document is unavailable.</source>
        <translation>リンク先の書類は利用できません。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MarkdownFile</name>
    <message>
        <source>The file isn’t valid UTF-8.</source>
        <translation>このファイルは有効な UTF-8 ではありません。</translation>
    </message>
</context>
<context>
    <name>MarkdownHighlightColor</name>
    <message>
        <source>Red · Kurenai</source>
        <translation>赤 · 紅</translation>
    </message>
    <message>
        <source>Orange · Yamabuki</source>
        <translation>オレンジ · 山吹</translation>
    </message>
    <message>
        <source>Yellow · Kihada</source>
        <translation>黄 · 黄蘗</translation>
    </message>
    <message>
        <source>Green · Wakatake</source>
        <translation>緑 · 若竹</translation>
    </message>
    <message>
        <source>Blue · Tsuyukusa</source>
        <translation>青 · 露草</translation>
    </message>
    <message>
        <source>Indigo · Konkikyo</source>
        <translation>藍 · 紺桔梗</translation>
    </message>
    <message>
        <source>Purple · Fuji</source>
        <translation>紫 · 藤</translation>
    </message>
</context>
<context>
    <name>MarkdownOutlineView</name>
    <message>
        <source>Untitled</source>
        <comment>An outline entry for a heading with no text</comment>
        <translation>無題</translation>
    </message>
    <message>
        <source>Expand Subheadings</source>
        <translation>小見出しを展開</translation>
    </message>
    <message>
        <source>Collapse Subheadings</source>
        <translation>小見出しを折りたたむ</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>アウトライン</translation>
    </message>
</context>
<context>
    <name>NativeTextView</name>
    <message>
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
</context>
<context>
    <name>NorvelApp</name>
    <message>
        <source>Plugins</source>
        <translation>プラグイン</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>%1 について</translation>
    </message>
    <message>
        <source>%1, a Markdown editor.</source>
        <translation>%1 — Markdown エディタ。</translation>
    </message>
</context>
<context>
    <name>NorvelDelegate</name>
    <message>
        <source>There is no file or folder at this place.</source>
        <translation>この場所にはファイルもフォルダもありません。</translation>
    </message>
    <message>
        <source>You don’t have permission to read it.</source>
        <translation>読み取る権限がありません。</translation>
    </message>
    <message>
        <source>“%1” could not be opened.</source>
        <translation>“%1”を開けませんでした。</translation>
    </message>
</context>
<context>
    <name>OfficialPlugin</name>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown チェック</translation>
    </message>
    <message>
        <source>Check Markdown…</source>
        <translation>Markdown をチェック…</translation>
    </message>
    <message>
        <source>Quick Templates</source>
        <translation>クイックテンプレート</translation>
    </message>
    <message>
        <source>Insert Template…</source>
        <translation>テンプレートを挿入…</translation>
    </message>
    <message>
        <source>Chinese Typography</source>
        <translation>中国語組版</translation>
    </message>
    <message>
        <source>Chinese Typography…</source>
        <translation>中国語組版…</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>テンプレート</translation>
    </message>
    <message>
        <source>Meeting Notes</source>
        <translation>会議メモ</translation>
    </message>
    <message>
        <source>Daily Journal</source>
        <translation>日記</translation>
    </message>
    <message>
        <source>Project Plan</source>
        <translation>プロジェクト計画</translation>
    </message>
    <message>
        <source>Reading Notes</source>
        <translation>読書メモ</translation>
    </message>
    <message>
        <source>Weekly Review</source>
        <translation>週次レビュー</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>簡体字中国語</translation>
    </message>
    <message>
        <source>Space between Chinese and Latin letters or digits</source>
        <translation>漢字と英数字の間にスペースを入れる</translation>
    </message>
    <message>
        <source>Full-width punctuation in Chinese text</source>
        <translation>中国語の文中では全角句読点を使う</translation>
    </message>
    <message>
        <source>No spaces around full-width punctuation</source>
        <translation>全角句読点の前後のスペースを削除</translation>
    </message>
</context>
<context>
    <name>OutlinePanel</name>
    <message>
        <source>No Headings</source>
        <translation>見出しなし</translation>
    </message>
    <message>
        <source>Lines that start with # appear here.</source>
        <translation># で始まる行がここに表示されます。</translation>
    </message>
</context>
<context>
    <name>PDFExportError</name>
    <message>
        <source>The document could not be prepared for printing.</source>
        <translation>書類を印刷用に準備できませんでした。</translation>
    </message>
    <message>
        <source>The PDF export did not produce any document content.</source>
        <translation>PDF の書き出しで書類の内容が作成されませんでした。</translation>
    </message>
</context>
<context>
    <name>PagePrinter</name>
    <message>
        <source>The web engine could not be started: %1</source>
        <translation>Web エンジンを起動できませんでした：%1</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>プリント中…</translation>
    </message>
</context>
<context>
    <name>PluginCommands</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>No Enabled Plugins</source>
        <translation>有効なプラグインはありません</translation>
    </message>
    <message>
        <source>Read-Only Workspace Automations</source>
        <translation>読み取り専用のワークスペース自動実行</translation>
    </message>
    <message>
        <source>Cancel Plugin Command</source>
        <translation>プラグインのコマンドをキャンセル</translation>
    </message>
    <message>
        <source>Manage Plugins…</source>
        <translation>プラグインを管理…</translation>
    </message>
</context>
<context>
    <name>PluginController</name>
    <message>
        <source>Plugin storage is unavailable.</source>
        <translation>プラグインの保存場所を利用できません。</translation>
    </message>
    <message>
        <source>Some plugins could not be loaded. Reinstall the affected plugins.</source>
        <translation>一部のプラグインを読み込めませんでした。該当するプラグインを再インストールしてください。</translation>
    </message>
    <message>
        <source>Cancelling plugin…</source>
        <translation>プラグインをキャンセルしています…</translation>
    </message>
    <message>
        <source>Plugin changes cancelled.</source>
        <translation>プラグインによる変更をキャンセルしました。</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>プラグイン</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Run Again</source>
        <translation>もう一度実行</translation>
    </message>
    <message>
        <source>Read the current document</source>
        <translation>現在の書類を読み取る</translation>
    </message>
    <message>
        <source>Read workspace file paths</source>
        <translation>ワークスペースのファイルパスを読み取る</translation>
    </message>
    <message>
        <source>Read other workspace documents</source>
        <translation>ワークスペースのほかの書類を読み取る</translation>
    </message>
    <message>
        <source>Propose changes to workspace documents</source>
        <translation>ワークスペースの書類への変更を提案する</translation>
    </message>
    <message>
        <source>Read and process workspace images</source>
        <translation>ワークスペースの画像を読み取って処理する</translation>
    </message>
    <message>
        <source>Propose writing workspace images</source>
        <translation>ワークスペースへの画像の書き込みを提案する</translation>
    </message>
    <message>
        <source>Request access to the listed network hosts</source>
        <translation>一覧のネットワークホストへのアクセスを要求する</translation>
    </message>
    <message>
        <source>Run on events when enabled for a workspace</source>
        <translation>ワークスペースで有効にするとイベントで実行する</translation>
    </message>
    <message>
        <source>Present tool windows and panels</source>
        <translation>ツールウインドウとパネルを表示する</translation>
    </message>
    <message>
        <source>Add editor and rendering extensions</source>
        <translation>エディタとレンダリングの拡張を追加する</translation>
    </message>
    <message>
        <source>This package is not an approved Norvel official plugin.</source>
        <translation>このパッケージは承認された Norvel 公式プラグインではありません。</translation>
    </message>
    <message>
        <source>Select some text before running this plugin.</source>
        <translation>このプラグインを実行する前にテキストを選択してください。</translation>
    </message>
    <message>
        <source>This document exceeds the 1 MiB plugin input limit. Your document was not changed.</source>
        <translation>この書類はプラグインの入力上限 1 MiB を超えています。書類は変更されていません。</translation>
    </message>
    <message>
        <source>The plugin took too long. Your document was not changed.</source>
        <translation>プラグインの処理に時間がかかりすぎました。書類は変更されていません。</translation>
    </message>
    <message>
        <source>The plugin used too much memory. Your document was not changed.</source>
        <translation>プラグインが使用したメモリが多すぎました。書類は変更されていません。</translation>
    </message>
    <message>
        <source>This plugin requires a different plugin API version.</source>
        <translation>このプラグインには別のバージョンのプラグイン API が必要です。</translation>
    </message>
    <message>
        <source>Open a document in a workspace folder to run this plugin.</source>
        <translation>このプラグインを実行するには、ワークスペースフォルダ内の書類を開いてください。</translation>
    </message>
    <message>
        <source>Norvel couldn’t read the workspace for this plugin.</source>
        <translation>Norvel はこのプラグインのためにワークスペースを読み取れませんでした。</translation>
    </message>
    <message>
        <source>The plugin requested access outside its permissions.</source>
        <translation>プラグインが権限外のアクセスを要求しました。</translation>
    </message>
    <message>
        <source>The plugin requested too many host operations.</source>
        <translation>プラグインが要求したホスト操作が多すぎます。</translation>
    </message>
    <message>
        <source>The requested document exceeds the 512 KiB limit for plugin reads.</source>
        <translation>要求された書類は、プラグインの読み取り上限 512 KiB を超えています。</translation>
    </message>
    <message>
        <source>The combined plugin input exceeds 1 MiB. Read fewer or smaller files.</source>
        <translation>プラグインへの入力の合計が 1 MiB を超えています。読み取るファイルを減らすか小さくしてください。</translation>
    </message>
    <message>
        <source>Close the target documents before applying workspace changes.</source>
        <translation>ワークスペースの変更を適用する前に、対象の書類を閉じてください。</translation>
    </message>
    <message>
        <source>Choose a supported single-frame image with a matching file extension.</source>
        <translation>対応している単一フレームの画像で、拡張子が一致するものを選択してください。</translation>
    </message>
    <message>
        <source>The image exceeds the plugin’s size or pixel limit.</source>
        <translation>画像がプラグインのサイズまたはピクセル数の上限を超えています。</translation>
    </message>
    <message>
        <source>A workspace file changed during review. Run the plugin again.</source>
        <translation>確認中にワークスペースのファイルが変更されました。プラグインをもう一度実行してください。</translation>
    </message>
    <message>
        <source>Norvel could not finish rolling back workspace changes. Check the target files before retrying.</source>
        <translation>Norvel はワークスペースの変更を元に戻しきれませんでした。再試行する前に対象のファイルを確認してください。</translation>
    </message>
    <message>
        <source>The document and workspace data exceed this plugin’s input limits.</source>
        <translation>書類とワークスペースのデータがこのプラグインの入力上限を超えています。</translation>
    </message>
    <message>
        <source>The plugin could not complete. Your document was not changed.</source>
        <translation>プラグインを完了できませんでした。書類は変更されていません。</translation>
    </message>
    <message>
        <source>The document changed or this selection cannot be edited safely. Run the plugin again.</source>
        <translation>書類が変更されたか、この選択範囲を安全に編集できません。プラグインをもう一度実行してください。</translation>
    </message>
    <message>
        <source>Reinstall this official plugin.</source>
        <translation>この公式プラグインを再インストールしてください。</translation>
    </message>
    <message>
        <source>No changes needed.</source>
        <translation>変更は必要ありません。</translation>
    </message>
    <message>
        <source>Plugin changes applied.</source>
        <translation>プラグインによる変更を適用しました。</translation>
    </message>
    <message>
        <source>Plugin closed because the document changed. Run it again to continue.</source>
        <translation>書類が変更されたため、プラグインを閉じました。続けるにはもう一度実行してください。</translation>
    </message>
    <message>
        <source>This plugin view has expired. Run the plugin again.</source>
        <translation>このプラグインの表示は期限切れです。プラグインをもう一度実行してください。</translation>
    </message>
    <message>
        <source>Review Plugin Changes</source>
        <translation>プラグインによる変更を確認</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>変更を適用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Norvel could not confine the plugin runner on this system, so the plugin did not run.</source>
        <translation>このシステムではNorvelがプラグインランナーを隔離できなかったため、プラグインは実行されませんでした。</translation>
    </message>
</context>
<context>
    <name>PluginFenceRenderer</name>
    <message>
        <source>Line %1: a cell is longer than %2 bytes.</source>
        <translation>%1 行目: セルが %2 バイトを超えています。</translation>
    </message>
    <message>
        <source>Line %1: %2 tab-separated columns where a table has at most %3.</source>
        <translation>%1 行目: タブ区切りの列が %2 個あります。表の列は最大 %3 個です。</translation>
    </message>
    <message>
        <source>Line %1: expected a label, one tab and a number.</source>
        <translation>%1 行目: ラベル、タブ 1 つ、数値の順に書いてください。</translation>
    </message>
    <message>
        <source>Line %1: expected a label before the tab.</source>
        <translation>%1 行目: タブの前にラベルが必要です。</translation>
    </message>
    <message>
        <source>Line %1: the label is longer than %2 bytes.</source>
        <translation>%1 行目: ラベルが %2 バイトを超えています。</translation>
    </message>
    <message>
        <source>Line %1: expected a number not below zero after the tab, not “%2”.</source>
        <translation>%1 行目: タブの後には 0 以上の数値が必要です（「%2」ではなく）。</translation>
    </message>
    <message>
        <source>The block is longer than %1 bytes.</source>
        <translation>ブロックが %1 バイトを超えています。</translation>
    </message>
    <message>
        <source>The block is empty: expected 1 to %1 lines.</source>
        <translation>ブロックが空です。1〜%1 行を書いてください。</translation>
    </message>
    <message>
        <source>Line %1: a block shows at most %2 lines.</source>
        <translation>%1 行目: ブロックに表示できるのは最大 %2 行です。</translation>
    </message>
    <message numerus="yes">
        <source>Line %1: %n tab-separated cell(s) where the first line has %2.</source>
        <translation>
            <numerusform>%1 行目: タブ区切りのセルが %n 個ありますが、1 行目は %2 個です。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginInstall</name>
    <message>
        <source>Install Plugin…</source>
        <translation>プラグインをインストール…</translation>
    </message>
    <message>
        <source>Choose a valid .norvelplug folder.</source>
        <translation>有効な .norvelplug フォルダを選択してください。</translation>
    </message>
    <message>
        <source>Choose Plugin</source>
        <translation>プラグインを選択</translation>
    </message>
    <message>
        <source>Plugin storage is unavailable.</source>
        <translation>プラグインの保存場所を利用できません。</translation>
    </message>
    <message>
        <source>This official plugin is already installed.</source>
        <translation>この公式プラグインはすでにインストールされています。</translation>
    </message>
    <message>
        <source>Replace Plugin?</source>
        <translation>プラグインを置き換えますか？</translation>
    </message>
    <message>
        <source>Install Plugin?</source>
        <translation>プラグインをインストールしますか？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置き換える</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Official</source>
        <translation>公式</translation>
    </message>
    <message>
        <source>Reads the current document, workspace file paths, and resolved references when you allow a run. Document changes require review.</source>
        <translation>実行を許可したときに、現在の書類、ワークスペースのファイルパス、解決済みの参照を読み取ります。書類の変更には確認が必要です。</translation>
    </message>
    <message>
        <source>Read-only checks for the current document. Runs only when you choose Check Markdown…</source>
        <translation>現在の書類を読み取り専用でチェックします。「Markdown をチェック…」を選んだときだけ実行されます。</translation>
    </message>
    <message>
        <source>Reads the current document when you run it. Changes require review.</source>
        <translation>実行時に現在の書類を読み取ります。変更には確認が必要です。</translation>
    </message>
    <message>
        <source>Reads and changes selected text when you run it.</source>
        <translation>実行時に選択したテキストを読み取り、変更します。</translation>
    </message>
    <message>
        <source>Reads selected text when you run it. Changes require review.</source>
        <translation>実行時に選択したテキストを読み取ります。変更には確認が必要です。</translation>
    </message>
    <message>
        <source>No network, arbitrary file access, or background execution.</source>
        <translation>ネットワーク、任意のファイルへのアクセス、バックグラウンドでの実行はありません。</translation>
    </message>
    <message>
        <source>Installed version: %1</source>
        <translation>インストール済みのバージョン：%1</translation>
    </message>
    <message>
        <source>Existing plugin data with this ID will be replaced.</source>
        <translation>この ID の既存のプラグインデータは置き換えられます。</translation>
    </message>
    <message>
        <source>Plugin installed.</source>
        <translation>プラグインをインストールしました。</translation>
    </message>
    <message>
        <source>Uninstall Plugin?</source>
        <translation>プラグインをアンインストールしますか？</translation>
    </message>
    <message>
        <source>Your documents and the original plugin package will be kept.</source>
        <translation>書類と元のプラグインパッケージはそのまま残ります。</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>アンインストール</translation>
    </message>
    <message>
        <source>Plugin uninstalled.</source>
        <translation>プラグインをアンインストールしました。</translation>
    </message>
</context>
<context>
    <name>PluginManagerView</name>
    <message>
        <source>Plugins</source>
        <translation>プラグイン</translation>
    </message>
    <message>
        <source>Automation Results</source>
        <translation>自動実行の結果</translation>
    </message>
    <message>
        <source>Installed Plugins</source>
        <translation>インストール済みのプラグイン</translation>
    </message>
    <message>
        <source>Install Plugin…</source>
        <translation>プラグインをインストール…</translation>
    </message>
    <message>
        <source>Manage installed plugins. Run commands from the Plugins menu.</source>
        <translation>インストール済みのプラグインを管理します。コマンドは「プラグイン」メニューから実行します。</translation>
    </message>
    <message>
        <source>No Plugins Installed</source>
        <translation>プラグインはインストールされていません</translation>
    </message>
    <message>
        <source>Browse Official Plugins</source>
        <translation>公式プラグインを見る</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown チェック</translation>
    </message>
    <message>
        <source>Configuring %1…</source>
        <translation>%1 を設定中…</translation>
    </message>
    <message>
        <source>Reviewing %1…</source>
        <translation>%1 を確認中…</translation>
    </message>
    <message>
        <source>Running %1…</source>
        <translation>%1 を実行中…</translation>
    </message>
    <message>
        <source>Official</source>
        <translation>公式</translation>
    </message>
    <message>
        <source>Reinstall this official plugin.</source>
        <translation>この公式プラグインを再インストールしてください。</translation>
    </message>
    <message>
        <source>Current document · read-only</source>
        <translation>現在の書類 · 読み取りのみ</translation>
    </message>
    <message>
        <source>Current document · review changes</source>
        <translation>現在の書類 · 変更を確認</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>選択したテキスト</translation>
    </message>
    <message>
        <source>Native parameter form</source>
        <translation>パラメータ入力フォーム</translation>
    </message>
    <message>
        <source>Workspace paths · read-only</source>
        <translation>ワークスペースのパス · 読み取りのみ</translation>
    </message>
    <message>
        <source>Shortcut %1 is reserved by Norvel.</source>
        <translation>ショートカット %1 は Norvel が使用しています。</translation>
    </message>
    <message>
        <source>Shortcut %1 is assigned to %2.</source>
        <translation>ショートカット %1 は %2 に割り当てられています。</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>有効</translation>
    </message>
    <message>
        <source>Enable %1</source>
        <translation>%1 を有効にする</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>アンインストール</translation>
    </message>
    <message>
        <source>This system has no Landlock: plugins run without file-system confinement, under the system-call filter and resource limits.</source>
        <translation>このシステムにはLandlockがありません。プラグインはファイルシステムの隔離なしで、システムコールのフィルタとリソースの制限のもとで実行されます。</translation>
    </message>
</context>
<context>
    <name>PluginNativePanelView</name>
    <message>
        <source>Current document · read-only</source>
        <translation>現在の書類 · 読み取り専用</translation>
    </message>
    <message>
        <source>Current document · review changes</source>
        <translation>現在の書類 · 変更を確認</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>選択したテキスト</translation>
    </message>
    <message>
        <source>Copy the result or preview a change to your document.</source>
        <translation>結果をコピーするか、書類への変更をプレビューしてください。</translation>
    </message>
    <message>
        <source>Copy Result</source>
        <translation>結果をコピー</translation>
    </message>
    <message>
        <source>Result Copied</source>
        <translation>結果をコピーしました</translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation>レポートをコピー</translation>
    </message>
    <message>
        <source>Report Copied</source>
        <translation>レポートをコピーしました</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Insert After Selection</source>
        <translation>選択範囲の後に挿入</translation>
    </message>
    <message>
        <source>Insert at Cursor</source>
        <translation>カーソル位置に挿入</translation>
    </message>
    <message>
        <source>Replace Document</source>
        <translation>書類を置き換え</translation>
    </message>
    <message>
        <source>Replace Selected Text</source>
        <translation>選択したテキストを置き換え</translation>
    </message>
    <message>
        <source>Review Plugin Changes</source>
        <translation>プラグインの変更を確認</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>変更を適用</translation>
    </message>
    <message>
        <source>Run Again</source>
        <translation>もう一度実行</translation>
    </message>
    <message>
        <source>Running Plugin…</source>
        <translation>プラグインを実行中…</translation>
    </message>
</context>
<context>
    <name>PluginNetworkApproval</name>
    <message>
        <source>Request Headers</source>
        <translation>リクエストヘッダ</translation>
    </message>
    <message>
        <source>No request body</source>
        <translation>リクエスト本文なし</translation>
    </message>
    <message>
        <source>Control characters are shown as Unicode escapes.</source>
        <translation>制御文字は Unicode エスケープで表示されます。</translation>
    </message>
    <message numerus="yes">
        <source>Request Body (%n byte(s))</source>
        <translation>
            <numerusform>リクエスト本文（%n バイト）</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginNetworkApprovalView</name>
    <message>
        <source>Allow This Network Request?</source>
        <translation>このネットワークリクエストを許可しますか？</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>送信先</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Send Request</source>
        <translation>リクエストを送信</translation>
    </message>
</context>
<context>
    <name>PluginParameterForm</name>
    <message>
        <source>Allow this plugin to read relative file paths in %1 and check the current document’s references for this run.</source>
        <translation>このプラグインが今回の実行に限り %1 内の相対ファイルパスを読み取り、現在の書類の参照を確認することを許可します。</translation>
    </message>
    <message>
        <source>This value exceeds the allowed length.</source>
        <translation>この値は許容される長さを超えています。</translation>
    </message>
    <message>
        <source>Shorten the parameter values to continue.</source>
        <translation>続けるにはパラメータの値を短くしてください。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Allow and Run</source>
        <translation>許可して実行</translation>
    </message>
    <message>
        <source>Run Plugin</source>
        <translation>プラグインを実行</translation>
    </message>
</context>
<context>
    <name>PluginPlainText</name>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
</context>
<context>
    <name>PluginToolSidebar</name>
    <message>
        <source>Close Plugin View</source>
        <translation>プラグインビューを閉じる</translation>
    </message>
</context>
<context>
    <name>PluginWorkspaceAccess</name>
    <message>
        <source>No newline at end of file</source>
        <translation>ファイル末尾に改行がありません</translation>
    </message>
</context>
<context>
    <name>PluginWorkspaceWritesView</name>
    <message>
        <source>Review Workspace Changes</source>
        <translation>ワークスペースの変更を確認</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>新規ファイル</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 ピクセル</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>変更を適用</translation>
    </message>
    <message>
        <source>Looks like the existing “%1”: the names differ only in letter case or in how their accents are encoded, and the folder will hold both.</source>
        <translation>既存の「%1」と似ています。名前の違いは大文字と小文字、またはアクセントの符号化方法だけで、フォルダには両方が残ります。</translation>
    </message>
    <message>
        <source>Looks like the existing “%1”: the names differ only in characters that look alike, and the folder will hold both.</source>
        <translation>既存の「%1」と似ています。名前の違いは見た目の似た文字だけで、フォルダには両方が残ります。</translation>
    </message>
    <message numerus="yes">
        <source>Existing file: %n byte(s)</source>
        <translation>
            <numerusform>既存のファイル：%n バイト</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Proposed file: %n byte(s)</source>
        <translation>
            <numerusform>提案されたファイル：%n バイト</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Folder</source>
        <translation>フォルダ</translation>
    </message>
</context>
<context>
    <name>QShortcut</name>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
</context>
<context>
    <name>QuickOpen</name>
    <message>
        <source>Document name</source>
        <translation>書類名</translation>
    </message>
    <message>
        <source>Open Quickly</source>
        <translation>クイックオープン</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>検索中…</translation>
    </message>
    <message>
        <source>No Matching Documents</source>
        <translation>一致する書類はありません</translation>
    </message>
</context>
<context>
    <name>RecoveredText</name>
    <message>
        <source>Norvel kept text it couldn’t save to its note.</source>
        <translation>Norvelはメモに保存できなかったテキストを保管しました。</translation>
    </message>
    <message>
        <source>%1 could not be written to its folder when Norvel last closed. The text is kept in %2.</source>
        <translation>前回Norvelを閉じたとき、%1をそのフォルダに書き込めませんでした。テキストは%2に保管されています。</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>後で</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル</translation>
    </message>
</context>
<context>
    <name>SideColumnToggle</name>
    <message>
        <source>Outline</source>
        <translation>アウトライン</translation>
    </message>
    <message>
        <source>Hide Outline</source>
        <translation>アウトラインを隠す</translation>
    </message>
    <message>
        <source>Show Outline</source>
        <translation>アウトラインを表示</translation>
    </message>
</context>
<context>
    <name>SidebarCommands</name>
    <message>
        <source>Hide Sidebar</source>
        <translation>サイドバーを隠す</translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation>サイドバーを表示</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>ソフトウェア・アップデート</translation>
    </message>
    <message>
        <source>A new version of %1 is available!</source>
        <translation>%1 の新しいバージョンがあります！</translation>
    </message>
    <message>
        <source>%1 %2 (%3) is available; you have %4 (%5). Get it from its download page or from where you installed %1.</source>
        <translation>%1 %2 (%3) が利用できます。現在のバージョンは %4 (%5) です。ダウンロードページ、または %1 をインストールした場所から入手してください。</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>このバージョンをスキップ</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>あとで通知</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>ダウンロードページを開く</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>最新の状態です！</translation>
    </message>
    <message>
        <source>%1 %2 (%3) is the newest version available.</source>
        <translation>%1 %2 (%3) は利用可能な最新バージョンです。</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>アップデートエラー！</translation>
    </message>
</context>
<context>
    <name>StandardCommands</name>
    <message>
        <source>Quit %1</source>
        <translation>%1 を終了</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>しまう</translation>
    </message>
    <message>
        <source>Show Previous Tab</source>
        <translation>前のタブを表示</translation>
    </message>
    <message>
        <source>Show Next Tab</source>
        <translation>次のタブを表示</translation>
    </message>
    <message>
        <source>Move Tab to New Window</source>
        <translation>タブを新規ウインドウに移動</translation>
    </message>
    <message>
        <source>Merge All Windows</source>
        <translation>すべてのウインドウを結合</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>%1 について</translation>
    </message>
</context>
<context>
    <name>StylesBar</name>
    <message>
        <source>Heading</source>
        <translation>見出し</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>ToDo リスト</translation>
    </message>
    <message>
        <source>List</source>
        <translation>リスト</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>太字</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Highlight Color</source>
        <translation>ハイライトの色</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>リンク</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>More</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>H%1</source>
        <translation>H%1</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>本文</translation>
    </message>
    <message>
        <source>Heading %1</source>
        <translation>見出し %1</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>箇条書き</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>番号付きリスト</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>デフォルトのハイライト</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>取り消し線</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>インラインコード</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>コードブロック</translation>
    </message>
    <message>
        <source>Inline Math</source>
        <translation>インライン数式</translation>
    </message>
    <message>
        <source>Math Block</source>
        <translation>数式ブロック</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>区切り線</translation>
    </message>
    <message>
        <source>Note Callout</source>
        <translation>注記のコールアウト</translation>
    </message>
    <message>
        <source>Tip Callout</source>
        <translation>ヒントのコールアウト</translation>
    </message>
    <message>
        <source>Warning Callout</source>
        <translation>警告のコールアウト</translation>
    </message>
    <message>
        <source>Hide Styles Bar</source>
        <translation>スタイルバーを隠す</translation>
    </message>
</context>
<context>
    <name>TableCellAnnouncer</name>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>%1, header, column %2</source>
        <translation>%1、見出し、%2 列目</translation>
    </message>
    <message>
        <source>%1, %2, row %3, column %4</source>
        <translation>%1、%2、%3 行目、%4 列目</translation>
    </message>
    <message>
        <source>%1, row %2, column %3</source>
        <translation>%1、%2 行目、%3 列目</translation>
    </message>
    <message>
        <source>%1 row</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>%1 column</source>
        <translation>%1 列</translation>
    </message>
    <message>
        <source>%1 columns</source>
        <translation>%1 列</translation>
    </message>
    <message>
        <source>Table, %1, %2.</source>
        <translation>表、%1、%2。</translation>
    </message>
</context>
<context>
    <name>TableMenu</name>
    <message>
        <source>Copy Table As</source>
        <translation>表を別の形式でコピー</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Align Column</source>
        <translation>列の揃え</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>Table column alignment</comment>
        <translation>デフォルト</translation>
    </message>
    <message>
        <source>Left</source>
        <comment>Table column alignment</comment>
        <translation>左揃え</translation>
    </message>
    <message>
        <source>Center</source>
        <comment>Table column alignment</comment>
        <translation>中央揃え</translation>
    </message>
    <message>
        <source>Right</source>
        <comment>Table column alignment</comment>
        <translation>右揃え</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>上に行を挿入</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>下に行を挿入</translation>
    </message>
    <message>
        <source>Insert Column Before</source>
        <translation>前に列を挿入</translation>
    </message>
    <message>
        <source>Insert Column After</source>
        <translation>後ろに列を挿入</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>行を上へ移動</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>行を下へ移動</translation>
    </message>
    <message>
        <source>Move Column Left</source>
        <translation>列を左へ移動</translation>
    </message>
    <message>
        <source>Move Column Right</source>
        <translation>列を右へ移動</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>行を削除</translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation>列を削除</translation>
    </message>
</context>
<context>
    <name>TableMenuButton</name>
    <message>
        <source>Table Options</source>
        <translation>表のオプション</translation>
    </message>
</context>
<context>
    <name>ThemeFile</name>
    <message>
        <source>“%1” isn’t a color: %2</source>
        <translation>「%1」は色ではありません: %2</translation>
    </message>
    <message>
        <source>“%1” refers to nothing, or to itself: %2</source>
        <translation>「%1」は何も参照していないか、自分自身を参照しています: %2</translation>
    </message>
    <message>
        <source>“appearance” must be “light” or “dark”, not “%1”.</source>
        <translation>「appearance」は「light」か「dark」でなければなりません（「%1」は使えません）。</translation>
    </message>
    <message>
        <source>The file isn’t a JSON object.</source>
        <translation>このファイルは JSON オブジェクトではありません。</translation>
    </message>
    <message>
        <source>The theme has no “name”.</source>
        <translation>このテーマには「name」がありません。</translation>
    </message>
</context>
<context>
    <name>ThemeSwatch</name>
    <message>
        <source>Kinari</source>
        <translation>生成り</translation>
    </message>
    <message>
        <source>Sumi</source>
        <translation>墨</translation>
    </message>
</context>
<context>
    <name>ToolbarCommands</name>
    <message>
        <source>Hide Toolbar</source>
        <translation>ツールバーを隠す</translation>
    </message>
    <message>
        <source>Show Toolbar</source>
        <translation>ツールバーを表示</translation>
    </message>
</context>
<context>
    <name>ToolbarCustomizer</name>
    <message>
        <source>Customize Toolbar</source>
        <translation>ツールバーをカスタマイズ</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>上へ移動</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>下へ移動</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>デフォルトに戻す</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
</context>
<context>
    <name>UndoManager</name>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
</context>
<context>
    <name>UpdateCommands</name>
    <message>
        <source>Check for Updates…</source>
        <translation>アップデートを確認…</translation>
    </message>
</context>
<context>
    <name>UpdateSettings</name>
    <message>
        <source>Check for Updates Automatically</source>
        <translation>アップデートを自動的に確認</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>今すぐ確認</translation>
    </message>
    <message>
        <source>Checking for Updates…</source>
        <translation>アップデートを確認中…</translation>
    </message>
    <message>
        <source>Update check failed. You can try again.</source>
        <translation>アップデートの確認に失敗しました。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Updates come from the package manager or the place you installed Norvel from.</source>
        <translation>アップデートはパッケージマネージャ、または Norvel をインストールした場所から提供されます。</translation>
    </message>
</context>
<context>
    <name>VideoPreviewFailure</name>
    <message>
        <source>The video no longer exists.</source>
        <translation>ビデオはもう存在しません。</translation>
    </message>
    <message>
        <source>This video format or encoding cannot be played.</source>
        <translation>このビデオのフォーマットまたはエンコーディングは再生できません。</translation>
    </message>
    <message>
        <source>The video could not be read.</source>
        <translation>ビデオを読み込めませんでした。</translation>
    </message>
    <message>
        <source>The video is outside this workspace.</source>
        <translation>ビデオはこのワークスペースの外にあります。</translation>
    </message>
</context>
<context>
    <name>WordCountBadge</name>
    <message>
        <source>Word Count</source>
        <translation>単語数</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>単語数</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>文字数</translation>
    </message>
    <message>
        <source>Reading Time</source>
        <translation>読了時間</translation>
    </message>
    <message>
        <source>Selected: %1 words</source>
        <translation>選択中：%1 語</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 語</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 語</translation>
    </message>
    <message numerus="yes">
        <source>About %n minutes</source>
        <translation>
            <numerusform>約 %n 分</numerusform>
        </translation>
    </message>
    <message>
        <source>About a minute</source>
        <translation>約 1 分</translation>
    </message>
    <message>
        <source>Selected: 1 word</source>
        <translation>選択中：1 語</translation>
    </message>
</context>
<context>
    <name>WorkspaceCommands</name>
    <message>
        <source>New Document in Folder</source>
        <translation>フォルダ内に新規書類</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新規フォルダ</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>フォルダを開く…</translation>
    </message>
    <message>
        <source>Open Default Folder</source>
        <translation>デフォルトフォルダを開く</translation>
    </message>
    <message>
        <source>Open Quickly…</source>
        <translation>クイックオープン…</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>進む</translation>
    </message>
    <message>
        <source>Back to Note</source>
        <translation>ノートに戻る</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Choose a folder to show as a tree on the left of the window.</source>
        <translation>ウインドウの左側にツリーとして表示するフォルダを選択してください。</translation>
    </message>
</context>
<context>
    <name>WorkspaceContent</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No Document Open</source>
        <translation>開いている書類はありません</translation>
    </message>
    <message>
        <source>Choose a document on the left, or create one.</source>
        <translation>左側で書類を選択するか、新しく作成してください。</translation>
    </message>
    <message>
        <source>New Document</source>
        <translation>新規書類</translation>
    </message>
    <message>
        <source>Sidebar</source>
        <translation>サイドバー</translation>
    </message>
    <message>
        <source>New Document or Folder</source>
        <translation>新規書類またはフォルダ</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新規フォルダ</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>進む</translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation>サイドバーを表示</translation>
    </message>
    <message>
        <source>Hide Sidebar</source>
        <translation>サイドバーを隠す</translation>
    </message>
    <message>
        <source>The Operation Couldn’t Be Completed</source>
        <translation>操作を完了できませんでした</translation>
    </message>
</context>
<context>
    <name>WorkspaceDocument</name>
    <message>
        <source>“%1” was moved or deleted by another application. Your text is kept here until you save it again.</source>
        <translation>「%1」はほかのアプリケーションによって移動または削除されました。もう一度保存するまで、テキストはここに保持されます。</translation>
    </message>
    <message>
        <source>“%1” was changed by another application. Your text is kept here until you choose which version to keep.</source>
        <translation>「%1」はほかのアプリケーションによって変更されました。残すバージョンを選ぶまで、テキストはここに保持されます。</translation>
    </message>
</context>
<context>
    <name>WorkspaceDocumentPane</name>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>View Versions…</source>
        <translation>バージョンを表示…</translation>
    </message>
    <message>
        <source>Keep My Version</source>
        <translation>自分のバージョンを残す</translation>
    </message>
    <message>
        <source>Revert to the File</source>
        <translation>ファイルの内容に戻す</translation>
    </message>
    <message>
        <source>Sync Conflict</source>
        <translation>同期の競合</translation>
    </message>
    <message>
        <source>Decide Later</source>
        <translation>あとで決める</translation>
    </message>
    <message>
        <source>Save Again</source>
        <translation>もう一度保存</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Changes other programs make to your notes are checked every two seconds, because the system can’t report them right now.</source>
        <translation>現在システムが変更を通知できないため、ほかのプログラムによるメモの変更は2秒ごとに確認されます。</translation>
    </message>
    <message>
        <source>Your text is kept here and saved as soon as the disk takes it.</source>
        <translation>テキストはここに保持され、ディスクが受け付け次第保存されます。</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileCommands</name>
    <message>
        <source>New Document</source>
        <translation>新規書類</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名称変更</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>ゴミ箱に入れる</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileError</name>
    <message>
        <source>The name can’t be empty.</source>
        <translation>名前を空にすることはできません。</translation>
    </message>
    <message>
        <source>A folder can’t be moved into itself.</source>
        <translation>フォルダをそれ自身の中に移動することはできません。</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileOperations</name>
    <message>
        <source>Untitled</source>
        <extracomment>The name of a new document, before the .md extension.</extracomment>
        <translation>名称未設定</translation>
    </message>
    <message>
        <source>New Folder</source>
        <extracomment>The name of a new folder, also the menu item and undo action.</extracomment>
        <translation>新規フォルダ</translation>
    </message>
</context>
<context>
    <name>WorkspacePreviewPane</name>
    <message>
        <source>Back to Note</source>
        <translation>ノートに戻る</translation>
    </message>
    <message>
        <source>Video Preview</source>
        <translation>ビデオのプレビュー</translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>イメージのプレビュー</translation>
    </message>
    <message>
        <source>Loading Image…</source>
        <translation>イメージを読み込み中…</translation>
    </message>
    <message>
        <source>Unable to Preview Image</source>
        <translation>イメージをプレビューできません</translation>
    </message>
    <message>
        <source>Loading Video…</source>
        <translation>ビデオを読み込み中…</translation>
    </message>
    <message>
        <source>Unable to Preview Video</source>
        <translation>ビデオをプレビューできません</translation>
    </message>
</context>
<context>
    <name>WorkspaceScreen</name>
    <message>
        <source>No Folder</source>
        <translation>フォルダなし</translation>
    </message>
    <message>
        <source>Choose one with File &gt; Open Folder…</source>
        <translation>「ファイル」&gt;「フォルダを開く…」で選択してください</translation>
    </message>
</context>
<context>
    <name>WorkspaceSession</name>
    <message>
        <source>The note “%1” is outside this workspace.</source>
        <translation>メモ「%1」はこのワークスペースの外にあります。</translation>
    </message>
</context>
<context>
    <name>WorkspaceSidebar</name>
    <message>
        <source>Image</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ビデオ</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>書類</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>フォルダ</translation>
    </message>
    <message>
        <source>Folder Contents</source>
        <translation>フォルダの内容</translation>
    </message>
    <message>
        <source>New Document</source>
        <translation>新規書類</translation>
    </message>
    <message>
        <source>New Folder</source>
        <extracomment>Also the default name of a new folder and the name of its undo step.</extracomment>
        <translation>新規フォルダ</translation>
    </message>
    <message>
        <source>Open in New Tab</source>
        <translation>新規タブで開く</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名称変更</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>ゴミ箱に入れる</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>ファイルマネージャで表示</translation>
    </message>
</context>
<context>
    <name>WorkspaceVideoPlayer</name>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>再生位置</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>フルスクリーンにする</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
</context>
<context>
    <name>nv::platform::TextView</name>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>スペル</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>入力中にスペルをチェック</translation>
    </message>
    <message>
        <source>No Guesses Found</source>
        <translation>候補が見つかりません</translation>
    </message>
    <message>
        <source>Learn Spelling</source>
        <translation>スペルを学習</translation>
    </message>
    <message>
        <source>Ignore Spelling</source>
        <translation>スペルを無視</translation>
    </message>
</context>
<context>
    <name>nv::platform::WindowFrame</name>
    <message>
        <source>New Tab</source>
        <translation>新規タブ</translation>
    </message>
</context>
</TS>
