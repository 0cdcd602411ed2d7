<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppDocumentController</name>
    <message>
        <source>Your text stays in this window; closing it keeps a copy in “%1”, offered the next time Norvel starts.</source>
        <translation>文本仍保留在此窗口中；关闭窗口时会在“%1”中保留一份副本，下次启动 Norvel 时提供给你。</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>存储为…</translation>
    </message>
    <message>
        <source>The document “%1” could not be opened.</source>
        <translation>无法打开文稿“%1”。</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>未命名 %1</translation>
    </message>
</context>
<context>
    <name>AppLanguage</name>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
</context>
<context>
    <name>AppearanceSettings</name>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Paragraph spacing adds extra space after paragraphs. Blank lines in the source keep their height.</source>
        <translation>段落间距会在段落后增加额外的空间。源文本中的空行保持原有高度。</translation>
    </message>
    <message>
        <source>Body Font</source>
        <translation>正文字体</translation>
    </message>
    <message>
        <source>Heading Font</source>
        <translation>标题字体</translation>
    </message>
    <message>
        <source>Code Font</source>
        <translation>代码字体</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>行宽</translation>
    </message>
    <message>
        <source>Line Spacing</source>
        <translation>行距</translation>
    </message>
    <message>
        <source>First Line Indent</source>
        <translation>首行缩进</translation>
    </message>
    <message>
        <source>Paragraph Spacing</source>
        <translation>段落间距</translation>
    </message>
    <message>
        <source>Restore Typography Defaults</source>
        <translation>恢复默认排版</translation>
    </message>
    <message>
        <source>%1 pt</source>
        <translation>%1 pt</translation>
    </message>
    <message>
        <source>%1 (not installed)</source>
        <translation>%1（未安装）</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>衬线体</translation>
    </message>
    <message>
        <source>Monospaced</source>
        <translation>等宽</translation>
    </message>
    <message>
        <source>Rounded</source>
        <translation>圆体</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>Narrow</source>
        <translation>窄</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Wide</source>
        <translation>宽</translation>
    </message>
    <message>
        <source>Fit Window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>紧凑</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Relaxed</source>
        <translation>宽松</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>1 em</source>
        <translation>1 个字符</translation>
    </message>
    <message>
        <source>2 em</source>
        <translation>2 个字符</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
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
        <translation>反向链接</translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation>至少 %1</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Looking for links…</source>
        <translation>正在查找链接…</translation>
    </message>
    <message>
        <source>No documents link here.</source>
        <translation>没有文稿链接到此处。</translation>
    </message>
</context>
<context>
    <name>CloudVersionsView</name>
    <message>
        <source>Synced Versions</source>
        <translation>已同步的版本</translation>
    </message>
    <message>
        <source>Copy Version</source>
        <translation>复制版本</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>This version is empty.</source>
        <translation>此版本为空。</translation>
    </message>
</context>
<context>
    <name>CloudWorkspaces</name>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Choose a synced folder to use as a workspace.</source>
        <translation>选取一个同步文件夹用作工作区。</translation>
    </message>
    <message>
        <source>Select a folder that a sync service keeps in sync.</source>
        <translation>请选择由同步服务保持同步的文件夹。</translation>
    </message>
    <message>
        <source>Couldn’t Enable Synced Workspace</source>
        <translation>无法启用同步工作区</translation>
    </message>
</context>
<context>
    <name>CodeBlockMenu</name>
    <message>
        <source>Copy Code</source>
        <translation>复制代码</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>View</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
</context>
<context>
    <name>DefaultFolder</name>
    <message>
        <source>Could not set up the default folder</source>
        <translation>无法设置默认文件夹</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>选取文件夹</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Could not load the welcome document template.</source>
        <translation>无法载入欢迎文稿模板。</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>选取</translation>
    </message>
    <message>
        <source>Choose the folder to open when nothing else is open.</source>
        <translation>选取在没有其他内容打开时要打开的文件夹。</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>DocumentCommands</name>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>打开…</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>清除菜单</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>打开最近使用</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>存储…</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>存储为…</translation>
    </message>
    <message>
        <source>Revert to Saved</source>
        <translation>复原到上次存储的版本</translation>
    </message>
</context>
<context>
    <name>DocumentExport</name>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>White background, for printing</source>
        <translation>白色背景，用于打印</translation>
    </message>
</context>
<context>
    <name>DocumentFile</name>
    <message>
        <source>The document “%1” could not be saved.</source>
        <translation>无法存储文稿“%1”。</translation>
    </message>
    <message>
        <source>Keep your changes in a copy in “%1”, offered the next time Norvel starts, or save them somewhere else.</source>
        <translation>将你的更改保留为“%1”中的一份副本，下次启动 Norvel 时提供给你；或将其存储到别处。</translation>
    </message>
    <message>
        <source>Keep a Copy and Close</source>
        <translation>保留副本并关闭</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>You don’t have permission to save “%1”.</source>
        <translation>你没有存储“%1”的权限。</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>存储为…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The file was changed by another application.</source>
        <translation>文件已被其他应用程序更改。</translation>
    </message>
    <message>
        <source>Untitled.md</source>
        <translation>未命名.md</translation>
    </message>
    <message>
        <source>The file can’t be read.</source>
        <translation>无法读取文件。</translation>
    </message>
    <message>
        <source>“%1” was changed by another application.</source>
        <translation>“%1”已被其他应用程序更改。</translation>
    </message>
    <message>
        <source>Keep My Version</source>
        <translation>保留我的版本</translation>
    </message>
    <message>
        <source>Revert to the File</source>
        <translation>复原到文件内容</translation>
    </message>
    <message>
        <source>Decide Later</source>
        <translation>稍后决定</translation>
    </message>
    <message>
        <source>“%1” can’t be found on disk. Your text is still here; saving writes it again.</source>
        <translation>在磁盘上找不到“%1”。你的文本仍在此处；存储后会重新写入。</translation>
    </message>
    <message>
        <source>Revert to the last saved version of “%1”?</source>
        <translation>要将“%1”复原到上次存储的版本吗？</translation>
    </message>
    <message>
        <source>Your current changes will be lost.</source>
        <translation>你当前的更改将会丢失。</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>复原</translation>
    </message>
    <message>
        <source>Do you want to save the changes made to the document “%1”?</source>
        <translation>要存储对文稿“%1”所做的更改吗？</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>如果不存储，你的更改将会丢失。</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>存储…</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>不存储</translation>
    </message>
</context>
<context>
    <name>EditingSettings</name>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>输入时检查拼写</translation>
    </message>
    <message>
        <source>Show Word Count</source>
        <translation>显示字数</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>显示样式栏</translation>
    </message>
    <message>
        <source>Move To-Dos to the Bottom When Checked</source>
        <translation>勾选后将待办事项移到底部</translation>
    </message>
</context>
<context>
    <name>EditorHeadingFoldButton</name>
    <message>
        <source>Expand Section</source>
        <translation>展开章节</translation>
    </message>
    <message>
        <source>Collapse Section</source>
        <translation>折叠章节</translation>
    </message>
</context>
<context>
    <name>EditorToolbar</name>
    <message>
        <source>Styles Bar</source>
        <translation>样式栏</translation>
    </message>
    <message>
        <source>Hide Styles Bar</source>
        <translation>隐藏样式栏</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>显示样式栏</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>Heading %1</source>
        <translation>标题 %1</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>删除线</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>高亮</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>行内代码</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>项目符号列表</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>编号列表</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>待办事项</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>代码块</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>标题</translation>
    </message>
</context>
<context>
    <name>EditorViewCommands</name>
    <message>
        <source>Customize Toolbar…</source>
        <translation>自定工具栏…</translation>
    </message>
    <message>
        <source>Show Word Count</source>
        <translation>显示字数</translation>
    </message>
    <message>
        <source>Word Count Details</source>
        <translation>字数详细信息</translation>
    </message>
    <message>
        <source>Source Mode</source>
        <translation>源代码模式</translation>
    </message>
    <message>
        <source>Focus Mode</source>
        <translation>专注模式</translation>
    </message>
    <message>
        <source>Typewriter Mode</source>
        <translation>打字机模式</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>实际大小</translation>
    </message>
</context>
<context>
    <name>ExportCommands</name>
    <message>
        <source>Export</source>
        <translation>导出</translation>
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
        <translation>打印…</translation>
    </message>
</context>
<context>
    <name>ExportError</name>
    <message>
        <source>The page could not be loaded (%1 %2).</source>
        <translation>无法载入页面（%1 %2）。</translation>
    </message>
</context>
<context>
    <name>ExportText</name>
    <message>
        <source>This note is long, so the preview shows only its beginning. Open it in Norvel to see all of it.</source>
        <comment>Starts the Quick Look preview of a note too long to render whole</comment>
        <translation>这篇笔记很长，预览只显示开头部分。请在 Norvel 中打开以查看全文。</translation>
    </message>
    <message>
        <source>Image unavailable in preview</source>
        <translation>预览中无法显示图像</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>The file “%1” couldn’t be opened because there is no such file.</source>
        <translation>无法打开文件“%1”，因为该文件不存在。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because you don’t have permission to view it.</source>
        <translation>无法打开文件“%1”，因为你没有查看它的权限。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because it isn’t in the correct format.</source>
        <translation>无法打开文件“%1”，因为它的格式不正确。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened because the text encoding of its contents can’t be determined.</source>
        <translation>无法打开文件“%1”，因为无法确定其内容的文本编码。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened.</source>
        <translation>无法打开文件“%1”。</translation>
    </message>
    <message>
        <source>You don’t have permission to save the file “%1”.</source>
        <translation>你没有存储文件“%1”的权限。</translation>
    </message>
    <message>
        <source>The file name “%1” is invalid.</source>
        <translation>文件名“%1”无效。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be saved because a file with the same name already exists.</source>
        <translation>无法存储文件“%1”，因为已存在同名文件。</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be saved.</source>
        <translation>无法存储文件“%1”。</translation>
    </message>
    <message>
        <source>The operation on “%1” couldn’t be completed. (%2)</source>
        <translation>无法完成对“%1”的操作。（%2）</translation>
    </message>
    <message>
        <source>The file doesn’t exist.</source>
        <translation>文件不存在。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because you don’t have permission to view it.</source>
        <translation>无法打开文件，因为你没有查看它的权限。</translation>
    </message>
    <message>
        <source>You don’t have permission to save the file.</source>
        <translation>你没有存储此文件的权限。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because it isn’t in the correct format.</source>
        <translation>无法打开文件，因为它的格式不正确。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened because the text encoding of its contents can’t be determined.</source>
        <translation>无法打开文件，因为无法确定其内容的文本编码。</translation>
    </message>
    <message>
        <source>The file couldn’t be opened.</source>
        <translation>无法打开文件。</translation>
    </message>
    <message>
        <source>The file name is invalid.</source>
        <translation>文件名无效。</translation>
    </message>
    <message>
        <source>The file couldn’t be saved because a file with the same name already exists.</source>
        <translation>无法存储文件，因为已存在同名文件。</translation>
    </message>
    <message>
        <source>The file couldn’t be saved.</source>
        <translation>无法存储文件。</translation>
    </message>
    <message>
        <source>The operation couldn’t be completed. (%1)</source>
        <translation>无法完成操作。（%1）</translation>
    </message>
</context>
<context>
    <name>FileSettings</name>
    <message>
        <source>Sidebar</source>
        <translation>边栏</translation>
    </message>
    <message>
        <source>Folders stay first. Applies to all folder windows.</source>
        <translation>文件夹始终排在最前。适用于所有文件夹窗口。</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Date Created</source>
        <translation>创建日期</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>Descending Order</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>Show File Extensions</source>
        <translation>显示文件扩展名</translation>
    </message>
    <message>
        <source>Show Hidden Files</source>
        <translation>显示隐藏文件</translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation>附件</translation>
    </message>
    <message>
        <source>Save Images To</source>
        <translation>图像存储位置</translation>
    </message>
    <message>
        <source>assets Subfolder</source>
        <translation>assets 子文件夹</translation>
    </message>
    <message>
        <source>Same Folder as Document</source>
        <translation>与文稿相同的文件夹</translation>
    </message>
    <message>
        <source>Subfolder Named after Document</source>
        <translation>以文稿命名的子文件夹</translation>
    </message>
    <message>
        <source>Custom Subfolder</source>
        <translation>自定子文件夹</translation>
    </message>
    <message>
        <source>Shared Folder</source>
        <translation>共享文件夹</translation>
    </message>
    <message>
        <source>Subfolder Name</source>
        <translation>子文件夹名称</translation>
    </message>
    <message>
        <source>Enter a folder name without slashes or colons.</source>
        <translation>请输入不含斜杠或冒号的文件夹名称。</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>选取…</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>选取文件夹…</translation>
    </message>
    <message>
        <source>Applies to newly pasted, dropped and selected images. Existing images stay where they are.</source>
        <translation>适用于新粘贴、拖放和选取的图像。现有图像保留在原处。</translation>
    </message>
    <message>
        <source>Images outside the document folder use absolute paths. Previews and copies to other apps only include images inside the document folder.</source>
        <translation>文稿文件夹以外的图像使用绝对路径。预览和拷贝到其他应用时仅包含文稿文件夹内的图像。</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>查找上一个</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>查找下一个</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>全部替换</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在搜索…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>第 %1 个，共 %2 个</translation>
    </message>
    <message>
        <source>No Results</source>
        <translation>无结果</translation>
    </message>
    <message>
        <source>Hide Replace</source>
        <translation>隐藏替换</translation>
    </message>
    <message>
        <source>Show Replace</source>
        <translation>显示替换</translation>
    </message>
</context>
<context>
    <name>FindCommands</name>
    <message>
        <source>Find…</source>
        <translation>查找…</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>查找与替换…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>查找下一个</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>查找上一个</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>使用所选内容查找</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>跳到所选内容</translation>
    </message>
    <message>
        <source>Find in Folder…</source>
        <translation>在文件夹中查找…</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
</context>
<context>
    <name>FindReplace</name>
    <message>
        <source>Replace</source>
        <comment>Undo action name</comment>
        <translation>替换</translation>
    </message>
    <message>
        <source>Replace All</source>
        <comment>Undo action name</comment>
        <translation>全部替换</translation>
    </message>
</context>
<context>
    <name>FolderSearch</name>
    <message>
        <source>Search in Folder</source>
        <translation>在文件夹中搜索</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>No Results for “%1”</source>
        <translation>没有“%1”的结果</translation>
    </message>
    <message>
        <source>Check the spelling or try a new search.</source>
        <translation>请检查拼写或尝试新的搜索。</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在搜索…</translation>
    </message>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n 个结果</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s)</source>
        <translation>
            <numerusform>%n 个文稿</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <comment>the results, then the documents they are in</comment>
        <translation>%2中有 %1</translation>
    </message>
</context>
<context>
    <name>FormatCommands</name>
    <message>
        <source>Heading %1</source>
        <translation>标题 %1</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>默认高亮</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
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
        <translation>默认</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右对齐</translation>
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
        <translation>插入表格</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>在上方插入行</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>在下方插入行</translation>
    </message>
    <message>
        <source>Insert Column Before</source>
        <translation>在前面插入列</translation>
    </message>
    <message>
        <source>Insert Column After</source>
        <translation>在后面插入列</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>上移行</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>下移行</translation>
    </message>
    <message>
        <source>Move Column Left</source>
        <translation>左移列</translation>
    </message>
    <message>
        <source>Move Column Right</source>
        <translation>右移列</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>Align Column</source>
        <translation>列对齐方式</translation>
    </message>
    <message>
        <source>Copy Table As</source>
        <translation>将表格复制为</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>删除线</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>高亮</translation>
    </message>
    <message>
        <source>Highlight Color</source>
        <translation>高亮颜色</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Wiki Link</source>
        <translation>Wiki 链接</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>行内代码</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>代码块</translation>
    </message>
    <message>
        <source>Copy Code Block</source>
        <translation>复制代码块</translation>
    </message>
    <message>
        <source>Inline Math</source>
        <translation>行内公式</translation>
    </message>
    <message>
        <source>Math Block</source>
        <translation>公式块</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>项目符号列表</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>编号列表</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>待办事项</translation>
    </message>
    <message>
        <source>Toggle To-Do Done</source>
        <translation>切换待办事项完成状态</translation>
    </message>
    <message>
        <source>Move Done To-Dos to Bottom</source>
        <translation>将已完成的待办事项移到底部</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Callout</source>
        <translation>标注</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>分隔线</translation>
    </message>
    <message>
        <source>Footnotes</source>
        <translation>脚注</translation>
    </message>
    <message>
        <source>Insert Footnote</source>
        <translation>插入脚注</translation>
    </message>
    <message>
        <source>Renumber Footnotes</source>
        <translation>重新编号脚注</translation>
    </message>
    <message>
        <source>YAML Front Matter</source>
        <translation>YAML 前置元数据</translation>
    </message>
    <message>
        <source>Insert Date</source>
        <translation>插入日期</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Date and Time</source>
        <translation>日期和时间</translation>
    </message>
    <message>
        <source>Short Date</source>
        <translation>短日期</translation>
    </message>
    <message>
        <source>Time Only</source>
        <translation>仅时间</translation>
    </message>
    <message>
        <source>Move Line Up</source>
        <translation>上移一行</translation>
    </message>
    <message>
        <source>Move Line Down</source>
        <translation>下移一行</translation>
    </message>
    <message>
        <source>Increase Indent</source>
        <translation>增大缩进</translation>
    </message>
    <message>
        <source>Decrease Indent</source>
        <translation>减小缩进</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>转换</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>转为大写</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>转为小写</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>首字母大写</translation>
    </message>
    <message>
        <source>Show Styles Bar</source>
        <translation>显示样式栏</translation>
    </message>
    <message>
        <source>Show Outline</source>
        <translation>显示大纲</translation>
    </message>
    <message>
        <source>Fold or Unfold Current Section</source>
        <translation>折叠或展开当前章节</translation>
    </message>
    <message>
        <source>Collapse All Sections</source>
        <translation>折叠所有章节</translation>
    </message>
    <message>
        <source>Expand All Sections</source>
        <translation>展开所有章节</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
</context>
<context>
    <name>GeneralSettings</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>The new language shows the next time you open the app.</source>
        <translation>新语言将在下次打开应用时显示。</translation>
    </message>
    <message>
        <source>Relaunch Now</source>
        <translation>立即重新启动</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>默认文件夹</translation>
    </message>
    <message>
        <source>Use Standard Folder</source>
        <translation>使用标准文件夹</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>选择…</translation>
    </message>
    <message>
        <source>Opens when nothing else is open at launch. File &gt; Open Default Folder opens it any time.</source>
        <translation>启动时没有其他内容打开时打开此文件夹。随时可以通过“文件 &gt; 打开默认文件夹”打开它。</translation>
    </message>
    <message>
        <source>Synced Workspaces</source>
        <translation>同步工作区</translation>
    </message>
    <message>
        <source>Added folders appear above the existing folder tree in the sidebar.</source>
        <translation>添加的文件夹显示在边栏中现有文件夹树的上方。</translation>
    </message>
    <message>
        <source>Add Synced Folder…</source>
        <translation>添加同步文件夹…</translation>
    </message>
    <message>
        <source>Remove from Sidebar</source>
        <translation>从边栏中移除</translation>
    </message>
</context>
<context>
    <name>HighlightColorButton</name>
    <message>
        <source>Highlight Color</source>
        <translation>高亮颜色</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>默认高亮</translation>
    </message>
</context>
<context>
    <name>ImageInsertion</name>
    <message>
        <source>Save the document before adding images</source>
        <translation>添加图像前请先存储文稿</translation>
    </message>
    <message>
        <source>Save the document first so image references have a location on disk.</source>
        <translation>请先存储文稿，以便图像引用在磁盘上有位置。</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>存储…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ImagePreviewFailure</name>
    <message>
        <source>The image no longer exists.</source>
        <translation>图像已不存在。</translation>
    </message>
    <message>
        <source>This image format cannot be previewed.</source>
        <translation>无法预览此图像格式。</translation>
    </message>
    <message>
        <source>The image could not be read.</source>
        <translation>无法读取图像。</translation>
    </message>
    <message>
        <source>The image exceeds the preview limits.</source>
        <translation>图像超出预览限制。</translation>
    </message>
    <message>
        <source>The image is outside this workspace.</source>
        <translation>图像位于此工作区之外。</translation>
    </message>
</context>
<context>
    <name>InlineReplacement</name>
    <message>
        <source>Insert Image Embed</source>
        <comment>Undo action name</comment>
        <translation>插入嵌入图像</translation>
    </message>
    <message>
        <source>Insert Link</source>
        <comment>Undo action name</comment>
        <translation>插入链接</translation>
    </message>
</context>
<context>
    <name>ItemNameMessages</name>
    <message>
        <source>“%1” can’t be used as a name.</source>
        <translation>“%1”不能用作名称。</translation>
    </message>
    <message>
        <source>There’s already an item named “%1” here.</source>
        <translation>此处已有名为“%1”的项目。</translation>
    </message>
</context>
<context>
    <name>LinkConfirmation</name>
    <message>
        <source>Open “%1”?</source>
        <translation>要打开“%1”吗？</translation>
    </message>
    <message>
        <source>This link is opened by the application your desktop uses for “%1:” addresses.</source>
        <translation>此链接将由桌面用于“%1:”地址的应用程序打开。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>LinkMenu</name>
    <message>
        <source>Open Link</source>
        <translation>打开链接</translation>
    </message>
    <message>
        <source>Open Link in New Tab</source>
        <translation>在新标签页中打开链接</translation>
    </message>
    <message>
        <source>Open Link in New Window</source>
        <translation>在新窗口中打开链接</translation>
    </message>
</context>
<context>
    <name>LinkNameRefresh</name>
    <message>
        <source>Update Link Name</source>
        <comment>Undo action name</comment>
        <translation>更新链接名称</translation>
    </message>
</context>
<context>
    <name>MarkdownCallout</name>
    <message>
        <source>Note</source>
        <comment>Callout type</comment>
        <translation>注意</translation>
    </message>
    <message>
        <source>Tip</source>
        <comment>Callout type</comment>
        <translation>提示</translation>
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
        <translation>小心</translation>
    </message>
</context>
<context>
    <name>MarkdownCheckController</name>
    <message>
        <source>Markdown check closed because the installed plugin changed.</source>
        <translation>由于已安装的插件发生变化，Markdown 检查已关闭。</translation>
    </message>
    <message>
        <source>The document changed. Run Markdown Check again to continue.</source>
        <translation>文稿已更改。请再次运行 Markdown 检查以继续。</translation>
    </message>
    <message>
        <source>Markdown check closed because the document changed. Run it again to continue.</source>
        <translation>由于文稿已更改，Markdown 检查已关闭。请再次运行以继续。</translation>
    </message>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown 检查</translation>
    </message>
</context>
<context>
    <name>MarkdownCheckTexts</name>
    <message>
        <source>Locations refer to the Markdown source.</source>
        <translation>位置指的是 Markdown 源文本中的位置。</translation>
    </message>
    <message>
        <source>Line %1, column %2</source>
        <translation>第 %1 行，第 %2 列</translation>
    </message>
    <message>
        <source>No issues found in the enabled checks.</source>
        <translation>已启用的检查未发现问题。</translation>
    </message>
    <message>
        <source>Showing the first 200 issues. More issues may remain.</source>
        <translation>仅显示前 200 个问题。可能还有更多问题。</translation>
    </message>
    <message>
        <source>Heading levels should increase by one level at a time.</source>
        <translation>标题级别应每次只增加一级。</translation>
    </message>
    <message>
        <source>This link has an empty destination.</source>
        <translation>此链接的目标为空。</translation>
    </message>
    <message>
        <source>This image is missing alternative text.</source>
        <translation>此图像缺少替代文本。</translation>
    </message>
    <message>
        <source>This explicit reference has no definition.</source>
        <translation>此显式引用没有定义。</translation>
    </message>
    <message>
        <source>This document exceeds the 1 MiB plugin input limit.</source>
        <translation>此文稿超出了 1 MiB 的插件输入限制。</translation>
    </message>
    <message>
        <source>Markdown Check took too long. Run it again to continue.</source>
        <translation>Markdown 检查耗时过长。请再次运行以继续。</translation>
    </message>
    <message>
        <source>Markdown Check could not complete. Your document was not changed.</source>
        <translation>Markdown 检查无法完成。你的文稿未被更改。</translation>
    </message>
</context>
<context>
    <name>MarkdownEditorPane</name>
    <message>
        <source>The Operation Couldn’t Be Completed</source>
        <translation>操作无法完成</translation>
    </message>
    <message>
        <source>The linked document is unavailable.</source>
        <translation>链接的文稿不可用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>MarkdownFile</name>
    <message>
        <source>The file isn’t valid UTF-8.</source>
        <translation>此文件不是有效的 UTF-8。</translation>
    </message>
</context>
<context>
    <name>MarkdownHighlightColor</name>
    <message>
        <source>Red · Kurenai</source>
        <translation>红色 · 红</translation>
    </message>
    <message>
        <source>Orange · Yamabuki</source>
        <translation>橙色 · 山吹</translation>
    </message>
    <message>
        <source>Yellow · Kihada</source>
        <translation>黄色 · 黄檗</translation>
    </message>
    <message>
        <source>Green · Wakatake</source>
        <translation>绿色 · 若竹</translation>
    </message>
    <message>
        <source>Blue · Tsuyukusa</source>
        <translation>蓝色 · 露草</translation>
    </message>
    <message>
        <source>Indigo · Konkikyo</source>
        <translation>靛色 · 绀桔梗</translation>
    </message>
    <message>
        <source>Purple · Fuji</source>
        <translation>紫色 · 藤</translation>
    </message>
</context>
<context>
    <name>MarkdownOutlineView</name>
    <message>
        <source>Untitled</source>
        <comment>An outline entry for a heading with no text</comment>
        <translation>无标题</translation>
    </message>
    <message>
        <source>Expand Subheadings</source>
        <translation>展开子标题</translation>
    </message>
    <message>
        <source>Collapse Subheadings</source>
        <translation>折叠子标题</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>大纲</translation>
    </message>
</context>
<context>
    <name>NativeTextView</name>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
</context>
<context>
    <name>NorvelApp</name>
    <message>
        <source>Plugins</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>%1, a Markdown editor.</source>
        <translation>%1，一款 Markdown 编辑器。</translation>
    </message>
</context>
<context>
    <name>NorvelDelegate</name>
    <message>
        <source>There is no file or folder at this place.</source>
        <translation>此位置没有文件或文件夹。</translation>
    </message>
    <message>
        <source>You don’t have permission to read it.</source>
        <translation>您没有读取它的权限。</translation>
    </message>
    <message>
        <source>“%1” could not be opened.</source>
        <translation>无法打开“%1”。</translation>
    </message>
</context>
<context>
    <name>OfficialPlugin</name>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown 检查</translation>
    </message>
    <message>
        <source>Check Markdown…</source>
        <translation>检查 Markdown…</translation>
    </message>
    <message>
        <source>Quick Templates</source>
        <translation>快速模板</translation>
    </message>
    <message>
        <source>Insert Template…</source>
        <translation>插入模板…</translation>
    </message>
    <message>
        <source>Chinese Typography</source>
        <translation>中文排版</translation>
    </message>
    <message>
        <source>Chinese Typography…</source>
        <translation>中文排版…</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Meeting Notes</source>
        <translation>会议记录</translation>
    </message>
    <message>
        <source>Daily Journal</source>
        <translation>每日日记</translation>
    </message>
    <message>
        <source>Project Plan</source>
        <translation>项目计划</translation>
    </message>
    <message>
        <source>Reading Notes</source>
        <translation>读书笔记</translation>
    </message>
    <message>
        <source>Weekly Review</source>
        <translation>每周回顾</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Space between Chinese and Latin letters or digits</source>
        <translation>中文与英文字母或数字之间加空格</translation>
    </message>
    <message>
        <source>Full-width punctuation in Chinese text</source>
        <translation>中文语境使用全角标点</translation>
    </message>
    <message>
        <source>No spaces around full-width punctuation</source>
        <translation>删除全角标点前后的空格</translation>
    </message>
</context>
<context>
    <name>OutlinePanel</name>
    <message>
        <source>No Headings</source>
        <translation>无标题</translation>
    </message>
    <message>
        <source>Lines that start with # appear here.</source>
        <translation>以 # 开头的行会显示在此处。</translation>
    </message>
</context>
<context>
    <name>PDFExportError</name>
    <message>
        <source>The document could not be prepared for printing.</source>
        <translation>无法准备要打印的文稿。</translation>
    </message>
    <message>
        <source>The PDF export did not produce any document content.</source>
        <translation>PDF 导出未生成任何文稿内容。</translation>
    </message>
</context>
<context>
    <name>PagePrinter</name>
    <message>
        <source>The web engine could not be started: %1</source>
        <translation>无法启动网页引擎：%1</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>正在打印…</translation>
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
        <translation>没有已启用的插件</translation>
    </message>
    <message>
        <source>Read-Only Workspace Automations</source>
        <translation>只读工作区自动运行</translation>
    </message>
    <message>
        <source>Cancel Plugin Command</source>
        <translation>取消插件命令</translation>
    </message>
    <message>
        <source>Manage Plugins…</source>
        <translation>管理插件…</translation>
    </message>
</context>
<context>
    <name>PluginController</name>
    <message>
        <source>Plugin storage is unavailable.</source>
        <translation>插件存储不可用。</translation>
    </message>
    <message>
        <source>Some plugins could not be loaded. Reinstall the affected plugins.</source>
        <translation>部分插件无法载入。请重新安装受影响的插件。</translation>
    </message>
    <message>
        <source>Cancelling plugin…</source>
        <translation>正在取消插件…</translation>
    </message>
    <message>
        <source>Plugin changes cancelled.</source>
        <translation>已取消插件更改。</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Run Again</source>
        <translation>再次运行</translation>
    </message>
    <message>
        <source>Read the current document</source>
        <translation>读取当前文稿</translation>
    </message>
    <message>
        <source>Read workspace file paths</source>
        <translation>读取工作区文件路径</translation>
    </message>
    <message>
        <source>Read other workspace documents</source>
        <translation>读取工作区中的其他文稿</translation>
    </message>
    <message>
        <source>Propose changes to workspace documents</source>
        <translation>提议更改工作区文稿</translation>
    </message>
    <message>
        <source>Read and process workspace images</source>
        <translation>读取并处理工作区图像</translation>
    </message>
    <message>
        <source>Propose writing workspace images</source>
        <translation>提议写入工作区图像</translation>
    </message>
    <message>
        <source>Request access to the listed network hosts</source>
        <translation>请求访问所列网络主机</translation>
    </message>
    <message>
        <source>Run on events when enabled for a workspace</source>
        <translation>在工作区启用后随事件运行</translation>
    </message>
    <message>
        <source>Present tool windows and panels</source>
        <translation>显示工具窗口和面板</translation>
    </message>
    <message>
        <source>Add editor and rendering extensions</source>
        <translation>添加编辑器和渲染扩展</translation>
    </message>
    <message>
        <source>This package is not an approved Norvel official plugin.</source>
        <translation>此软件包不是经批准的 Norvel 官方插件。</translation>
    </message>
    <message>
        <source>Select some text before running this plugin.</source>
        <translation>请先选择一些文本，再运行此插件。</translation>
    </message>
    <message>
        <source>This document exceeds the 1 MiB plugin input limit. Your document was not changed.</source>
        <translation>此文稿超出了 1 MiB 的插件输入限制。你的文稿未被更改。</translation>
    </message>
    <message>
        <source>The plugin took too long. Your document was not changed.</source>
        <translation>插件运行时间过长。你的文稿未被更改。</translation>
    </message>
    <message>
        <source>The plugin used too much memory. Your document was not changed.</source>
        <translation>插件占用的内存过多。你的文稿未被更改。</translation>
    </message>
    <message>
        <source>This plugin requires a different plugin API version.</source>
        <translation>此插件需要其他版本的插件 API。</translation>
    </message>
    <message>
        <source>Open a document in a workspace folder to run this plugin.</source>
        <translation>请打开工作区文件夹中的文稿以运行此插件。</translation>
    </message>
    <message>
        <source>Norvel couldn’t read the workspace for this plugin.</source>
        <translation>Norvel 无法为此插件读取工作区。</translation>
    </message>
    <message>
        <source>The plugin requested access outside its permissions.</source>
        <translation>插件请求了超出其权限的访问。</translation>
    </message>
    <message>
        <source>The plugin requested too many host operations.</source>
        <translation>插件请求的主机操作过多。</translation>
    </message>
    <message>
        <source>The requested document exceeds the 512 KiB limit for plugin reads.</source>
        <translation>所请求的文稿超过了插件读取的 512 KiB 限制。</translation>
    </message>
    <message>
        <source>The combined plugin input exceeds 1 MiB. Read fewer or smaller files.</source>
        <translation>插件输入合计超过 1 MiB。请读取更少或更小的文件。</translation>
    </message>
    <message>
        <source>Close the target documents before applying workspace changes.</source>
        <translation>应用工作区更改前，请先关闭目标文稿。</translation>
    </message>
    <message>
        <source>Choose a supported single-frame image with a matching file extension.</source>
        <translation>请选择受支持的单帧图像，且文件扩展名与之相符。</translation>
    </message>
    <message>
        <source>The image exceeds the plugin’s size or pixel limit.</source>
        <translation>图像超过了插件的大小或像素限制。</translation>
    </message>
    <message>
        <source>A workspace file changed during review. Run the plugin again.</source>
        <translation>审阅期间工作区文件已更改。请再次运行插件。</translation>
    </message>
    <message>
        <source>Norvel could not finish rolling back workspace changes. Check the target files before retrying.</source>
        <translation>Norvel 未能完成工作区更改的回滚。重试前请检查目标文件。</translation>
    </message>
    <message>
        <source>The document and workspace data exceed this plugin’s input limits.</source>
        <translation>文稿和工作区数据超出了此插件的输入限制。</translation>
    </message>
    <message>
        <source>The plugin could not complete. Your document was not changed.</source>
        <translation>插件未能完成。你的文稿未被更改。</translation>
    </message>
    <message>
        <source>The document changed or this selection cannot be edited safely. Run the plugin again.</source>
        <translation>文稿已更改，或无法安全编辑此选择内容。请再次运行插件。</translation>
    </message>
    <message>
        <source>Reinstall this official plugin.</source>
        <translation>请重新安装此官方插件。</translation>
    </message>
    <message>
        <source>No changes needed.</source>
        <translation>无需更改。</translation>
    </message>
    <message>
        <source>Plugin changes applied.</source>
        <translation>已应用插件更改。</translation>
    </message>
    <message>
        <source>Plugin closed because the document changed. Run it again to continue.</source>
        <translation>由于文稿已更改，插件已关闭。请再次运行以继续。</translation>
    </message>
    <message>
        <source>This plugin view has expired. Run the plugin again.</source>
        <translation>此插件视图已过期。请再次运行插件。</translation>
    </message>
    <message>
        <source>Review Plugin Changes</source>
        <translation>审阅插件更改</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>应用更改</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Norvel could not confine the plugin runner on this system, so the plugin did not run.</source>
        <translation>Norvel 无法在此系统上限制插件运行器，因此插件未运行。</translation>
    </message>
</context>
<context>
    <name>PluginFenceRenderer</name>
    <message>
        <source>Line %1: a cell is longer than %2 bytes.</source>
        <translation>第 %1 行：单元格超过 %2 字节。</translation>
    </message>
    <message>
        <source>Line %1: %2 tab-separated columns where a table has at most %3.</source>
        <translation>第 %1 行：有 %2 个以制表符分隔的列，表格最多 %3 列。</translation>
    </message>
    <message>
        <source>Line %1: expected a label, one tab and a number.</source>
        <translation>第 %1 行：应为标签、一个制表符和一个数字。</translation>
    </message>
    <message>
        <source>Line %1: expected a label before the tab.</source>
        <translation>第 %1 行：制表符前应有标签。</translation>
    </message>
    <message>
        <source>Line %1: the label is longer than %2 bytes.</source>
        <translation>第 %1 行：标签超过 %2 字节。</translation>
    </message>
    <message>
        <source>Line %1: expected a number not below zero after the tab, not “%2”.</source>
        <translation>第 %1 行：制表符后应为不小于零的数字，而不是“%2”。</translation>
    </message>
    <message>
        <source>The block is longer than %1 bytes.</source>
        <translation>代码块超过 %1 字节。</translation>
    </message>
    <message>
        <source>The block is empty: expected 1 to %1 lines.</source>
        <translation>代码块为空：应有 1 到 %1 行。</translation>
    </message>
    <message>
        <source>Line %1: a block shows at most %2 lines.</source>
        <translation>第 %1 行：代码块最多显示 %2 行。</translation>
    </message>
    <message numerus="yes">
        <source>Line %1: %n tab-separated cell(s) where the first line has %2.</source>
        <translation>
            <numerusform>第 %1 行：有 %n 个以制表符分隔的单元格，而第一行有 %2 个。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginInstall</name>
    <message>
        <source>Install Plugin…</source>
        <translation>安装插件…</translation>
    </message>
    <message>
        <source>Choose a valid .norvelplug folder.</source>
        <translation>请选择有效的 .norvelplug 文件夹。</translation>
    </message>
    <message>
        <source>Choose Plugin</source>
        <translation>选择插件</translation>
    </message>
    <message>
        <source>Plugin storage is unavailable.</source>
        <translation>插件存储不可用。</translation>
    </message>
    <message>
        <source>This official plugin is already installed.</source>
        <translation>此官方插件已安装。</translation>
    </message>
    <message>
        <source>Replace Plugin?</source>
        <translation>替换插件？</translation>
    </message>
    <message>
        <source>Install Plugin?</source>
        <translation>安装插件？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Official</source>
        <translation>官方</translation>
    </message>
    <message>
        <source>Reads the current document, workspace file paths, and resolved references when you allow a run. Document changes require review.</source>
        <translation>在你允许运行时读取当前文稿、工作区文件路径和已解析的引用。文稿更改需要审阅。</translation>
    </message>
    <message>
        <source>Read-only checks for the current document. Runs only when you choose Check Markdown…</source>
        <translation>对当前文稿进行只读检查。仅在你选择“检查 Markdown…”时运行。</translation>
    </message>
    <message>
        <source>Reads the current document when you run it. Changes require review.</source>
        <translation>运行时读取当前文稿。更改需要审阅。</translation>
    </message>
    <message>
        <source>Reads and changes selected text when you run it.</source>
        <translation>运行时读取并更改所选文本。</translation>
    </message>
    <message>
        <source>Reads selected text when you run it. Changes require review.</source>
        <translation>运行时读取所选文本。更改需要审阅。</translation>
    </message>
    <message>
        <source>No network, arbitrary file access, or background execution.</source>
        <translation>不访问网络，不任意访问文件，也不在后台运行。</translation>
    </message>
    <message>
        <source>Installed version: %1</source>
        <translation>已安装的版本：%1</translation>
    </message>
    <message>
        <source>Existing plugin data with this ID will be replaced.</source>
        <translation>具有此 ID 的现有插件数据将被替换。</translation>
    </message>
    <message>
        <source>Plugin installed.</source>
        <translation>插件已安装。</translation>
    </message>
    <message>
        <source>Uninstall Plugin?</source>
        <translation>卸载插件？</translation>
    </message>
    <message>
        <source>Your documents and the original plugin package will be kept.</source>
        <translation>你的文稿和原始插件包将被保留。</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>Plugin uninstalled.</source>
        <translation>插件已卸载。</translation>
    </message>
</context>
<context>
    <name>PluginManagerView</name>
    <message>
        <source>Plugins</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>Automation Results</source>
        <translation>自动运行结果</translation>
    </message>
    <message>
        <source>Installed Plugins</source>
        <translation>已安装的插件</translation>
    </message>
    <message>
        <source>Install Plugin…</source>
        <translation>安装插件…</translation>
    </message>
    <message>
        <source>Manage installed plugins. Run commands from the Plugins menu.</source>
        <translation>管理已安装的插件。从“插件”菜单运行命令。</translation>
    </message>
    <message>
        <source>No Plugins Installed</source>
        <translation>未安装插件</translation>
    </message>
    <message>
        <source>Browse Official Plugins</source>
        <translation>浏览官方插件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Markdown Check</source>
        <translation>Markdown 检查</translation>
    </message>
    <message>
        <source>Configuring %1…</source>
        <translation>正在配置 %1…</translation>
    </message>
    <message>
        <source>Reviewing %1…</source>
        <translation>正在检查 %1…</translation>
    </message>
    <message>
        <source>Running %1…</source>
        <translation>正在运行 %1…</translation>
    </message>
    <message>
        <source>Official</source>
        <translation>官方</translation>
    </message>
    <message>
        <source>Reinstall this official plugin.</source>
        <translation>请重新安装此官方插件。</translation>
    </message>
    <message>
        <source>Current document · read-only</source>
        <translation>当前文稿 · 只读</translation>
    </message>
    <message>
        <source>Current document · review changes</source>
        <translation>当前文稿 · 检查更改</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>所选文本</translation>
    </message>
    <message>
        <source>Native parameter form</source>
        <translation>参数表单</translation>
    </message>
    <message>
        <source>Workspace paths · read-only</source>
        <translation>工作区路径 · 只读</translation>
    </message>
    <message>
        <source>Shortcut %1 is reserved by Norvel.</source>
        <translation>快捷键 %1 已被 Norvel 保留。</translation>
    </message>
    <message>
        <source>Shortcut %1 is assigned to %2.</source>
        <translation>快捷键 %1 已分配给 %2。</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>已启用</translation>
    </message>
    <message>
        <source>Enable %1</source>
        <translation>启用 %1</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>This system has no Landlock: plugins run without file-system confinement, under the system-call filter and resource limits.</source>
        <translation>此系统没有 Landlock：插件在没有文件系统限制的情况下运行，仅受系统调用过滤器和资源限制约束。</translation>
    </message>
</context>
<context>
    <name>PluginNativePanelView</name>
    <message>
        <source>Current document · read-only</source>
        <translation>当前文稿 · 只读</translation>
    </message>
    <message>
        <source>Current document · review changes</source>
        <translation>当前文稿 · 审阅更改</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>所选文本</translation>
    </message>
    <message>
        <source>Copy the result or preview a change to your document.</source>
        <translation>复制结果，或预览对文稿的更改。</translation>
    </message>
    <message>
        <source>Copy Result</source>
        <translation>复制结果</translation>
    </message>
    <message>
        <source>Result Copied</source>
        <translation>已复制结果</translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation>复制报告</translation>
    </message>
    <message>
        <source>Report Copied</source>
        <translation>已复制报告</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Insert After Selection</source>
        <translation>插入到所选内容之后</translation>
    </message>
    <message>
        <source>Insert at Cursor</source>
        <translation>在光标处插入</translation>
    </message>
    <message>
        <source>Replace Document</source>
        <translation>替换文稿</translation>
    </message>
    <message>
        <source>Replace Selected Text</source>
        <translation>替换所选文本</translation>
    </message>
    <message>
        <source>Review Plugin Changes</source>
        <translation>审阅插件更改</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>应用更改</translation>
    </message>
    <message>
        <source>Run Again</source>
        <translation>再次运行</translation>
    </message>
    <message>
        <source>Running Plugin…</source>
        <translation>正在运行插件…</translation>
    </message>
</context>
<context>
    <name>PluginNetworkApproval</name>
    <message>
        <source>Request Headers</source>
        <translation>请求标头</translation>
    </message>
    <message>
        <source>No request body</source>
        <translation>无请求正文</translation>
    </message>
    <message>
        <source>Control characters are shown as Unicode escapes.</source>
        <translation>控制字符以 Unicode 转义形式显示。</translation>
    </message>
    <message numerus="yes">
        <source>Request Body (%n byte(s))</source>
        <translation>
            <numerusform>请求正文（%n 字节）</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginNetworkApprovalView</name>
    <message>
        <source>Allow This Network Request?</source>
        <translation>允许此网络请求吗？</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>目标</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Send Request</source>
        <translation>发送请求</translation>
    </message>
</context>
<context>
    <name>PluginParameterForm</name>
    <message>
        <source>Allow this plugin to read relative file paths in %1 and check the current document’s references for this run.</source>
        <translation>允许此插件在本次运行中读取 %1 中的相对文件路径并检查当前文稿的引用。</translation>
    </message>
    <message>
        <source>This value exceeds the allowed length.</source>
        <translation>此值超出了允许的长度。</translation>
    </message>
    <message>
        <source>Shorten the parameter values to continue.</source>
        <translation>请缩短参数值以继续。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Allow and Run</source>
        <translation>允许并运行</translation>
    </message>
    <message>
        <source>Run Plugin</source>
        <translation>运行插件</translation>
    </message>
</context>
<context>
    <name>PluginPlainText</name>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
</context>
<context>
    <name>PluginToolSidebar</name>
    <message>
        <source>Close Plugin View</source>
        <translation>关闭插件视图</translation>
    </message>
</context>
<context>
    <name>PluginWorkspaceAccess</name>
    <message>
        <source>No newline at end of file</source>
        <translation>文件末尾没有换行符</translation>
    </message>
</context>
<context>
    <name>PluginWorkspaceWritesView</name>
    <message>
        <source>Review Workspace Changes</source>
        <translation>检查工作区更改</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>新文件</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 像素</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply Changes</source>
        <translation>应用更改</translation>
    </message>
    <message>
        <source>Looks like the existing “%1”: the names differ only in letter case or in how their accents are encoded, and the folder will hold both.</source>
        <translation>与现有的“%1”相似：两个名称仅在大小写或重音的编码方式上不同，文件夹中将同时存在两者。</translation>
    </message>
    <message>
        <source>Looks like the existing “%1”: the names differ only in characters that look alike, and the folder will hold both.</source>
        <translation>与现有的“%1”相似：两个名称仅在外观相似的字符上不同，文件夹中将同时存在两者。</translation>
    </message>
    <message numerus="yes">
        <source>Existing file: %n byte(s)</source>
        <translation>
            <numerusform>现有文件：%n 字节</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Proposed file: %n byte(s)</source>
        <translation>
            <numerusform>建议的文件：%n 字节</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
</context>
<context>
    <name>QShortcut</name>
    <message>
        <source>Backspace</source>
        <translation>退格</translation>
    </message>
</context>
<context>
    <name>QuickOpen</name>
    <message>
        <source>Document name</source>
        <translation>文稿名称</translation>
    </message>
    <message>
        <source>Open Quickly</source>
        <translation>快速打开</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在搜索…</translation>
    </message>
    <message>
        <source>No Matching Documents</source>
        <translation>没有匹配的文稿</translation>
    </message>
</context>
<context>
    <name>RecoveredText</name>
    <message>
        <source>Norvel kept text it couldn’t save to its note.</source>
        <translation>Norvel 保留了无法保存到笔记中的文本。</translation>
    </message>
    <message>
        <source>%1 could not be written to its folder when Norvel last closed. The text is kept in %2.</source>
        <translation>上次关闭 Norvel 时，无法将 %1 写入其文件夹。文本保存在 %2 中。</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
</context>
<context>
    <name>SideColumnToggle</name>
    <message>
        <source>Outline</source>
        <translation>大纲</translation>
    </message>
    <message>
        <source>Hide Outline</source>
        <translation>隐藏大纲</translation>
    </message>
    <message>
        <source>Show Outline</source>
        <translation>显示大纲</translation>
    </message>
</context>
<context>
    <name>SidebarCommands</name>
    <message>
        <source>Hide Sidebar</source>
        <translation>隐藏边栏</translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation>显示边栏</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>软件更新</translation>
    </message>
    <message>
        <source>A new version of %1 is available!</source>
        <translation>%1 有新版本可用！</translation>
    </message>
    <message>
        <source>%1 %2 (%3) is available; you have %4 (%5). Get it from its download page or from where you installed %1.</source>
        <translation>%1 %2 (%3) 现已推出；你当前的版本是 %4 (%5)。请从下载页面或你安装 %1 的渠道获取。</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>打开下载页面</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>已是最新版本！</translation>
    </message>
    <message>
        <source>%1 %2 (%3) is the newest version available.</source>
        <translation>%1 %2 (%3) 是目前可用的最新版本。</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>更新出错！</translation>
    </message>
</context>
<context>
    <name>StandardCommands</name>
    <message>
        <source>Quit %1</source>
        <translation>退出 %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Show Previous Tab</source>
        <translation>显示上一个标签页</translation>
    </message>
    <message>
        <source>Show Next Tab</source>
        <translation>显示下一个标签页</translation>
    </message>
    <message>
        <source>Move Tab to New Window</source>
        <translation>将标签页移到新窗口</translation>
    </message>
    <message>
        <source>Merge All Windows</source>
        <translation>合并所有窗口</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
</context>
<context>
    <name>StylesBar</name>
    <message>
        <source>Heading</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>To-Do</source>
        <translation>待办事项</translation>
    </message>
    <message>
        <source>List</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Highlight Color</source>
        <translation>高亮颜色</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>高亮</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>H%1</source>
        <translation>H%1</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>Heading %1</source>
        <translation>标题 %1</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>项目符号列表</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>编号列表</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Default Highlight</source>
        <translation>默认高亮</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>删除线</translation>
    </message>
    <message>
        <source>Inline Code</source>
        <translation>行内代码</translation>
    </message>
    <message>
        <source>Code Block</source>
        <translation>代码块</translation>
    </message>
    <message>
        <source>Inline Math</source>
        <translation>行内公式</translation>
    </message>
    <message>
        <source>Math Block</source>
        <translation>公式块</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>分隔线</translation>
    </message>
    <message>
        <source>Note Callout</source>
        <translation>注释标注</translation>
    </message>
    <message>
        <source>Tip Callout</source>
        <translation>提示标注</translation>
    </message>
    <message>
        <source>Warning Callout</source>
        <translation>警告标注</translation>
    </message>
    <message>
        <source>Hide Styles Bar</source>
        <translation>隐藏样式栏</translation>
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
        <translation>%1，表头，第 %2 列</translation>
    </message>
    <message>
        <source>%1, %2, row %3, column %4</source>
        <translation>%1，%2，第 %3 行，第 %4 列</translation>
    </message>
    <message>
        <source>%1, row %2, column %3</source>
        <translation>%1，第 %2 行，第 %3 列</translation>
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
        <translation>表格，%1，%2。</translation>
    </message>
</context>
<context>
    <name>TableMenu</name>
    <message>
        <source>Copy Table As</source>
        <translation>将表格复制为</translation>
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
        <translation>列对齐方式</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>Table column alignment</comment>
        <translation>默认</translation>
    </message>
    <message>
        <source>Left</source>
        <comment>Table column alignment</comment>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Center</source>
        <comment>Table column alignment</comment>
        <translation>居中</translation>
    </message>
    <message>
        <source>Right</source>
        <comment>Table column alignment</comment>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>在上方插入行</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>在下方插入行</translation>
    </message>
    <message>
        <source>Insert Column Before</source>
        <translation>在前面插入列</translation>
    </message>
    <message>
        <source>Insert Column After</source>
        <translation>在后面插入列</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>上移行</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>下移行</translation>
    </message>
    <message>
        <source>Move Column Left</source>
        <translation>左移列</translation>
    </message>
    <message>
        <source>Move Column Right</source>
        <translation>右移列</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation>删除列</translation>
    </message>
</context>
<context>
    <name>TableMenuButton</name>
    <message>
        <source>Table Options</source>
        <translation>表格选项</translation>
    </message>
</context>
<context>
    <name>ThemeFile</name>
    <message>
        <source>“%1” isn’t a color: %2</source>
        <translation>“%1”不是颜色：%2</translation>
    </message>
    <message>
        <source>“%1” refers to nothing, or to itself: %2</source>
        <translation>“%1”没有引用任何内容，或引用了自身：%2</translation>
    </message>
    <message>
        <source>“appearance” must be “light” or “dark”, not “%1”.</source>
        <translation>“appearance”必须是“light”或“dark”，而不是“%1”。</translation>
    </message>
    <message>
        <source>The file isn’t a JSON object.</source>
        <translation>此文件不是 JSON 对象。</translation>
    </message>
    <message>
        <source>The theme has no “name”.</source>
        <translation>此主题没有“name”。</translation>
    </message>
</context>
<context>
    <name>ThemeSwatch</name>
    <message>
        <source>Kinari</source>
        <translation>生成色</translation>
    </message>
    <message>
        <source>Sumi</source>
        <translation>墨色</translation>
    </message>
</context>
<context>
    <name>ToolbarCommands</name>
    <message>
        <source>Hide Toolbar</source>
        <translation>隐藏工具栏</translation>
    </message>
    <message>
        <source>Show Toolbar</source>
        <translation>显示工具栏</translation>
    </message>
</context>
<context>
    <name>ToolbarCustomizer</name>
    <message>
        <source>Customize Toolbar</source>
        <translation>自定工具栏</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认设置</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>UndoManager</name>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
</context>
<context>
    <name>UpdateCommands</name>
    <message>
        <source>Check for Updates…</source>
        <translation>检查更新…</translation>
    </message>
</context>
<context>
    <name>UpdateSettings</name>
    <message>
        <source>Check for Updates Automatically</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>立即检查</translation>
    </message>
    <message>
        <source>Checking for Updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Update check failed. You can try again.</source>
        <translation>检查更新失败。你可以重试。</translation>
    </message>
    <message>
        <source>Updates come from the package manager or the place you installed Norvel from.</source>
        <translation>更新来自软件包管理器或你安装 Norvel 的来源。</translation>
    </message>
</context>
<context>
    <name>VideoPreviewFailure</name>
    <message>
        <source>The video no longer exists.</source>
        <translation>视频已不存在。</translation>
    </message>
    <message>
        <source>This video format or encoding cannot be played.</source>
        <translation>无法播放此视频格式或编码。</translation>
    </message>
    <message>
        <source>The video could not be read.</source>
        <translation>无法读取视频。</translation>
    </message>
    <message>
        <source>The video is outside this workspace.</source>
        <translation>视频位于此工作区之外。</translation>
    </message>
</context>
<context>
    <name>WordCountBadge</name>
    <message>
        <source>Word Count</source>
        <translation>字数</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>字数</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>字符数</translation>
    </message>
    <message>
        <source>Reading Time</source>
        <translation>阅读时间</translation>
    </message>
    <message>
        <source>Selected: %1 words</source>
        <translation>已选：%1 字</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 字</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 字</translation>
    </message>
    <message numerus="yes">
        <source>About %n minutes</source>
        <translation>
            <numerusform>约 %n 分钟</numerusform>
        </translation>
    </message>
    <message>
        <source>About a minute</source>
        <translation>约 1 分钟</translation>
    </message>
    <message>
        <source>Selected: 1 word</source>
        <translation>已选：1 字</translation>
    </message>
</context>
<context>
    <name>WorkspaceCommands</name>
    <message>
        <source>New Document in Folder</source>
        <translation>在文件夹中新建文稿</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>打开文件夹…</translation>
    </message>
    <message>
        <source>Open Default Folder</source>
        <translation>打开默认文件夹</translation>
    </message>
    <message>
        <source>Open Quickly…</source>
        <translation>快速打开…</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Back to Note</source>
        <translation>返回笔记</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Choose a folder to show as a tree on the left of the window.</source>
        <translation>选取要在窗口左侧以树状显示的文件夹。</translation>
    </message>
</context>
<context>
    <name>WorkspaceContent</name>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>No Document Open</source>
        <translation>没有打开的文稿</translation>
    </message>
    <message>
        <source>Choose a document on the left, or create one.</source>
        <translation>在左侧选取一个文稿，或新建一个。</translation>
    </message>
    <message>
        <source>New Document</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Sidebar</source>
        <translation>边栏</translation>
    </message>
    <message>
        <source>New Document or Folder</source>
        <translation>新建文稿或文件夹</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation>显示边栏</translation>
    </message>
    <message>
        <source>Hide Sidebar</source>
        <translation>隐藏边栏</translation>
    </message>
    <message>
        <source>The Operation Couldn’t Be Completed</source>
        <translation>操作无法完成</translation>
    </message>
</context>
<context>
    <name>WorkspaceDocument</name>
    <message>
        <source>“%1” was moved or deleted by another application. Your text is kept here until you save it again.</source>
        <translation>“%1”已被其他应用程序移动或删除。在你再次存储之前，你的文本会保留在此处。</translation>
    </message>
    <message>
        <source>“%1” was changed by another application. Your text is kept here until you choose which version to keep.</source>
        <translation>“%1”已被其他应用程序更改。在你选择保留哪个版本之前，你的文本会保留在此处。</translation>
    </message>
</context>
<context>
    <name>WorkspaceDocumentPane</name>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>View Versions…</source>
        <translation>查看版本…</translation>
    </message>
    <message>
        <source>Keep My Version</source>
        <translation>保留我的版本</translation>
    </message>
    <message>
        <source>Revert to the File</source>
        <translation>复原到文件内容</translation>
    </message>
    <message>
        <source>Sync Conflict</source>
        <translation>同步冲突</translation>
    </message>
    <message>
        <source>Decide Later</source>
        <translation>稍后决定</translation>
    </message>
    <message>
        <source>Save Again</source>
        <translation>再次存储</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Changes other programs make to your notes are checked every two seconds, because the system can’t report them right now.</source>
        <translation>由于系统目前无法报告更改，其他程序对笔记所做的更改将每两秒检查一次。</translation>
    </message>
    <message>
        <source>Your text is kept here and saved as soon as the disk takes it.</source>
        <translation>你的文本保留在此处，一旦磁盘可以写入就会保存。</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileCommands</name>
    <message>
        <source>New Document</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>移到废纸篓</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileError</name>
    <message>
        <source>The name can’t be empty.</source>
        <translation>名称不能为空。</translation>
    </message>
    <message>
        <source>A folder can’t be moved into itself.</source>
        <translation>文件夹不能移到它自身之中。</translation>
    </message>
</context>
<context>
    <name>WorkspaceFileOperations</name>
    <message>
        <source>Untitled</source>
        <extracomment>The name of a new document, before the .md extension.</extracomment>
        <translation>未命名</translation>
    </message>
    <message>
        <source>New Folder</source>
        <extracomment>The name of a new folder, also the menu item and undo action.</extracomment>
        <translation>新建文件夹</translation>
    </message>
</context>
<context>
    <name>WorkspacePreviewPane</name>
    <message>
        <source>Back to Note</source>
        <translation>返回笔记</translation>
    </message>
    <message>
        <source>Video Preview</source>
        <translation>视频预览</translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>图像预览</translation>
    </message>
    <message>
        <source>Loading Image…</source>
        <translation>正在载入图像…</translation>
    </message>
    <message>
        <source>Unable to Preview Image</source>
        <translation>无法预览图像</translation>
    </message>
    <message>
        <source>Loading Video…</source>
        <translation>正在载入视频…</translation>
    </message>
    <message>
        <source>Unable to Preview Video</source>
        <translation>无法预览视频</translation>
    </message>
</context>
<context>
    <name>WorkspaceScreen</name>
    <message>
        <source>No Folder</source>
        <translation>无文件夹</translation>
    </message>
    <message>
        <source>Choose one with File &gt; Open Folder…</source>
        <translation>请通过“文件”&gt;“打开文件夹…”选取</translation>
    </message>
</context>
<context>
    <name>WorkspaceSession</name>
    <message>
        <source>The note “%1” is outside this workspace.</source>
        <translation>笔记“%1”位于此工作区之外。</translation>
    </message>
</context>
<context>
    <name>WorkspaceSidebar</name>
    <message>
        <source>Image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文稿</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Folder Contents</source>
        <translation>文件夹内容</translation>
    </message>
    <message>
        <source>New Document</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>New Folder</source>
        <extracomment>Also the default name of a new folder and the name of its undo step.</extracomment>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Open in New Tab</source>
        <translation>在新标签页中打开</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>移到废纸篓</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
</context>
<context>
    <name>WorkspaceVideoPlayer</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>播放位置</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>进入全屏幕</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
</context>
<context>
    <name>nv::platform::TextView</name>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>拼写</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>输入时检查拼写</translation>
    </message>
    <message>
        <source>No Guesses Found</source>
        <translation>未找到推测结果</translation>
    </message>
    <message>
        <source>Learn Spelling</source>
        <translation>记住拼写</translation>
    </message>
    <message>
        <source>Ignore Spelling</source>
        <translation>忽略拼写</translation>
    </message>
</context>
<context>
    <name>nv::platform::WindowFrame</name>
    <message>
        <source>New Tab</source>
        <translation>新建标签页</translation>
    </message>
</context>
</TS>
