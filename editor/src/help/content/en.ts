// English help texts.
import type { HelpLocale } from './locale';

export const EN: HelpLocale = {
  categories: { basics: 'Basics', formulas: 'Formulas', data: 'Data tools', analysis: 'Analysis' },
  guideLabels: {
    entry: 'Data entry',
    formulas: 'Sum and count',
    formatting: 'Formatting',
    chart: 'Column chart',
    pivot: 'Pivot Table',
    conditional: 'Conditional formatting',
    sorting: 'Sorting',
    filtering: 'Filtering',
    validation: 'Data validation',
    goalSeek: 'Goal Seek',
    solver: 'Solver',
    dataTable: 'Data Table',
    scenario: 'Scenario Manager',
    references: 'Cell references',
    conditionalFormulas: 'IF and SUMIF',
    lookup: 'XLOOKUP',
    formulaErrors: 'Formula errors',
    authorship: 'Save and verify',
  },
  topics: {
    entry: [
      'Entering data and selecting cells',
      [
        'Click a cell and type to enter a value. Enter moves down, Tab moves right, and Escape cancels what you typed. Numbers are right-aligned, text is left-aligned.',
        'Drag across cells, or hold Shift while pressing the arrow keys, to select a range. The name box shows the address of the active cell.',
      ],
      [
        ['Your first table', 'You will type two headings and one row of data, then select the finished table.'],
        ['Type the headings', 'Type Item in A1 and Units in B1.', 'A1 should read Item and B1 should read Units.'],
        ['Add a row', 'Type Pens in A2 and 8 in B2.', 'B2 must hold the number 8.'],
        ['Select the table', 'Select A1:B2 by dragging from A1 to B2.', 'The selection must be exactly A1:B2, with all four values still there.'],
      ],
    ],
    formulas: [
      'Sum and count',
      [
        'A formula starts with "=". SUM adds the numbers of a range, and COUNT tells how many cells of a range hold numbers.',
        'Formulas recalculate by themselves: change a number and every result that depends on it follows.',
      ],
      [
        ['Totals of a list', 'The sheet lists three items with their units. You will add them up, count them and watch the results follow a change.'],
        ['Add up the units', 'In B5 type =SUM(B2:B4) and press Enter.', 'B5 should show 25.'],
        ['Count the items', 'In B6 type =COUNT(B2:B4).', 'B6 should show 3.'],
        ['Change a value', 'Change B2 to 17 and keep both formulas.', 'B5 should now show 30 and B6 still 3.'],
      ],
    ],
    formatting: [
      'Formatting cells',
      [
        'Formatting changes how cells look, never what they hold. Use Bold, the alignment buttons and the number formats on the Home tab.',
        'A share such as 0.48 reads better as a percentage: the Percent format shows it as 48% while the cell still holds 0.48.',
      ],
      [
        ['Make a table readable', 'You will make the headings bold, show the shares as percentages and centre the headings.'],
        ['Bold headings', 'Select A1:B1 and press Bold (Ctrl+B).', 'A1 and B1 should both be bold.'],
        ['Percentages', 'Select B2:B4 and choose the Percent format.', 'B2:B4 should show 48%, 32% and 20%.'],
        ['Centre the headings', 'Select A1:B1 again and press Center.', 'A1 and B1 should be bold and centred, with the percentages kept.'],
      ],
    ],
    chart: [
      'Column chart',
      [
        'A chart draws a range of cells. Select the data with its headings and labels, then choose a chart type on the Insert tab.',
        'A column chart compares amounts. The first row names the series and the first column gives the categories.',
      ],
      [
        ['Draw the units', 'You will draw the units of each item as a column chart and give it a title.'],
        ['Select the data', 'Select A1:B4, headings included.', 'The selection must be exactly A1:B4.'],
        ['Insert the chart', 'On the Insert tab open Chart and choose Column.', 'A column chart of A1:B4 with headers in the first row and labels in the first column.'],
        ['Give it a title', 'Open the chart settings and set the title to Units by item.', 'The chart title should read Units by item.'],
      ],
    ],
    pivot: [
      'Pivot Table · Sales by product and region',
      [
        'A pivot table summarises a list: it groups the records by the fields you choose for rows and columns and adds up a value field.',
        'The source must be a list with one heading row. The summary is written to a new sheet, so the data stays as it was.',
      ],
      [
        ['Units by product and region', 'You will build a table of units with products as rows and regions as columns. Each step is checked as you work.'],
        ['Select the source', 'Select A1:D5, the whole list with its headings.', 'The selection must be A1:D5.'],
        ['Open the builder', 'On the Insert tab choose Pivot Table.', 'The builder should show A1:D5 as its source.'],
        ['Rows', 'Add Product to Rows.', 'Rows hold only Product.'],
        ['Columns', 'Add Region to Columns and keep Product in Rows.', 'Columns hold only Region.'],
        ['Values', 'Add Units to Values, summarised with Sum.', 'Values hold only Units with Sum.'],
        ['Place the table', 'Choose New worksheet and apply.', 'The output reads Notebooks 12, 5, 17; Pens 8, 10, 18; Grand Total 20, 15, 35.'],
      ],
    ],
    conditional: [
      'Conditional formatting',
      [
        'Conditional formatting changes the look of cells that meet a rule, for example every number greater than 10.',
        'The rule stays on the range: when values change, the formatting follows.',
      ],
      [
        ['Highlight big orders', 'You will make every order of more than 10 units bold.'],
        ['Add a rule', 'Select C2:C5, choose Conditional Formatting, Greater Than, enter 10 and choose bold.', 'A rule on C2:C5 of type Greater Than with value 10 and bold text.'],
      ],
    ],
    sorting: [
      'Sorting',
      [
        'Sorting puts the rows of a list in order by one or more columns. Whole rows move together, so every record stays intact.',
        'Include the heading row in the range and tell the dialog that the data has headers.',
      ],
      [
        ['Biggest first', 'You will sort the sales list by Units from the largest to the smallest.'],
        ['Sort by Units', 'Select a cell in the Units column and choose Sort Z → A, or Custom Sort… by Units from largest to smallest.', 'The rows should read Markers, Notebooks, Pens, Folders under the heading.'],
      ],
    ],
    filtering: [
      'Filtering',
      [
        'A filter hides the rows that do not match what you choose, without deleting anything. Filter buttons appear in the heading row.',
        'Clearing the filter shows every row again.',
      ],
      [
        ['Only the North', 'You will show only the North records, then show everything again.'],
        ['Filter by region', 'Select A1:C5, turn on the filter and keep only North in the Region column.', 'Rows 3 and 5 (the South records) are hidden, by one criterion on Region.'],
        ['Clear the filter', 'Clear the filter on the Region column.', 'No row is hidden and no criterion is left.'],
      ],
    ],
    validation: [
      'Data validation',
      [
        'Data validation limits what may be typed into cells, for example whole numbers from 1 to 5.',
        'With the Stop style a wrong entry is refused, so the data stays clean.',
      ],
      [
        ['Ratings from 1 to 5', 'You will allow only ratings from 1 to 5 in B2:B5 and then enter one.'],
        ['Add the rule', 'Select B2:B5, open Data Validation, allow Whole number between 1 and 5 with the Stop style.', 'A whole-number rule between 1 and 5 on B2:B5 with the Stop style.'],
        ['Enter a rating', 'Type 5 in B2.', 'B2 should hold the number 5.'],
      ],
    ],
    goalSeek: [
      'Goal Seek',
      [
        'Goal Seek works backwards: you name a formula cell, the result you want, and the input cell it may change.',
        'It changes only the input cell; the formula stays as it was.',
      ],
      [
        ['Reach a revenue', 'Revenue in B3 is Units times Price. You will find the units needed for a revenue of 120, and later of 200.'],
        ['Seek 120', 'Open Goal Seek: set cell B3, to value 120, by changing B1.', 'B1 should become 24, with B2 still 5.'],
        ['Raise the price', 'Change B2 to 8.', 'B3 should now show 192.'],
        ['Seek 200', 'Run Goal Seek again: B3 to 200 by changing B1.', 'B1 should become 25.'],
      ],
    ],
    solver: [
      'Solver',
      [
        'Solver finds the best values of several input cells: it maximises or minimises a formula while keeping constraints.',
        'Choose Simplex LP for a linear model like this one, and keep the variables non-negative.',
      ],
      [
        [
          'Best product mix',
          'Profit in D2 is 4 per Product A and 3 per Product B; D3 counts the hours. You will find the mix with the greatest profit within the capacity in E3.',
        ],
        [
          'Solve the model',
          'Open Solver: maximise D2 by changing B2:C2, add D3 <= E3 and B2 <= 6, keep variables non-negative, choose Simplex LP and solve.',
          'B2 should become 6 and C2 4, with a profit of 36.',
        ],
        ['Less capacity', 'Change E3 to 8.', 'E3 should hold 8; D3 still shows 10 until you solve again.'],
        ['Solve again', 'Run Solver again with the same model.', 'B2 should be 6 and C2 2, with a profit of 30.'],
      ],
    ],
    dataTable: [
      'Data Table',
      [
        'A data table tries several input values at once and lists the results of a formula for each.',
        'A one-variable table uses a row or a column of inputs; a two-variable table uses both.',
      ],
      [
        ['Revenue for many inputs', 'B5 and E5 repeat the revenue formula. You will fill the tables with the revenue for different units and prices.'],
        ['One variable', 'Select A5:B8, open Data Table and enter B1 as the column input cell.', 'B6:B8 should show 50, 100 and 150.'],
        ['Two variables', 'Select E5:H7, enter B1 as the row input cell and B2 as the column input cell.', 'F6:H6 should show 40, 80, 120 and F7:H7 60, 120, 180.'],
        ['Change a price', 'Change E7 to 7.', 'F7:H7 keep 60, 120, 180 until the table runs again.'],
        ['Run it again', 'Select E5:H7 and run the same data table again.', 'F7:H7 should show 70, 140 and 210.'],
      ],
    ],
    scenario: [
      'Scenario Manager',
      [
        'A scenario is a named set of input values. Save several, compare their results side by side and apply one to the sheet.',
        'Saving a scenario does not change the sheet; applying it writes its inputs.',
      ],
      [
        ['Plan two cases', 'You will save a Base and a Growth scenario for units and price, compare them and apply Growth.'],
        ['Save Base', 'Open Scenario Manager, add Base with B1 = 10 and B2 = 5.', 'Base holds B1 = 10 and B2 = 5; revenue 50, profit 30.'],
        ['Save Growth', 'Add Growth with B1 = 16 and B2 = 6.', 'Both scenarios are saved and the sheet is unchanged.'],
        ['Compare', 'Compare the scenarios with the result cells B4 and B5.', 'The comparison lists B4 and B5.'],
        ['Apply Growth', 'Apply the Growth scenario.', 'B1 = 16 and B2 = 6; revenue 96 and profit 64.'],
      ],
    ],
    references: [
      'Relative and absolute references',
      [
        'A relative reference such as F1 moves when you copy or fill a formula; an absolute reference such as $F$1 stays on the same cell.',
        'Press F4 while editing a reference to add or remove the "$" markers.',
      ],
      [
        ['Gross prices', 'Column C adds the tax rate in F1 to each net price. You will see why the tax reference must be absolute.'],
        ['First formula', 'In C2 type =B2*(1+F1).', 'C2 should show 12.5.'],
        ['Fill down', 'Fill C2 down to C4.', 'The copies refer to F2 and F3, which are empty: 20 and 40 instead of 25 and 50.'],
        ['Fix the reference', 'Change C2 to =B2*(1+$F$1) and fill it down again.', 'C2:C4 should show 12.5, 25 and 50.'],
      ],
    ],
    conditionalFormulas: [
      'Conditional calculations with IF and SUMIF',
      [
        'IF returns one value when a test holds and another when it does not: =IF(B2>=E1,"Free","Paid").',
        'SUMIF adds the numbers of one range whose partners in another range match a criterion.',
      ],
      [
        ['Shipping and totals', 'Orders from 50 up ship free. You will mark the shipping and total the North orders.'],
        ['Free or paid', 'In D2 type =IF(B2>=E1,"Free","Paid").', 'D2 should show Paid.'],
        ['Total a region', 'In E6 type =SUMIF(C2:C5,E2,B2:B5).', 'E6 should show 85.'],
        ['Change an amount', 'Change B2 to 55.', 'D2 should show Free and E6 105.'],
      ],
    ],
    lookup: [
      'Looking up data with XLOOKUP',
      [
        'XLOOKUP finds a value in one range and returns the matching value of another: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).',
        'When nothing matches it shows #N/A, unless you give a fourth argument with the text to show instead.',
      ],
      [
        ['Find a price', 'The Prices sheet lists item codes and prices. You will look up the price of the code in A2.'],
        ['Look it up', 'In B2 type =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4).', 'B2 should show 9.'],
        ['A missing code', 'Change A2 to P-999.', 'B2 should show #N/A.'],
        ['Say it plainly', 'Add a fourth argument: =XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"Item not found").', 'B2 should show Item not found.'],
      ],
    ],
    formulaErrors: [
      'Finding and fixing formula errors',
      [
        'A wrong range, a number stored as text or a division by zero gives a wrong result or an error such as #DIV/0!.',
        'Check the range a formula names, the format of its inputs, and guard divisions with IF.',
      ],
      [
        ['Repair a sheet', 'The total in C2 misses a row, B3 holds 8 as text, and C7 divides by zero. You will fix all three.'],
        ['Fix the range', 'Change C2 to =SUM(B2:B4).', 'C2 should show 17.'],
        ['Fix the number', 'Set B3 to the General format and type 8 again.', 'B3 should hold the number 8 and C2 show 25.'],
        ['Guard the division', 'In C7 type =IF(B8=0,0,B7/B8).', 'C7 should show 0, with C2 still 25.'],
      ],
    ],
    authorship: [
      'Saving and verifying authorship',
      [
        'A .tcalc file records who made it: every save adds a signed event to its evidence of authorship.',
        'When you reopen the file, the program checks the evidence and shows whether it is verified.',
      ],
      [
        ['Prove your work', 'You will save this workbook as a signed file, reopen it and view its evidence.'],
        ['Save signed', 'Save the workbook as a .tcalc file and enter your name when asked.', 'A signed .tcalc file must be saved.'],
        ['Reopen it', 'Open the same file again.', 'The same signed file is reopened, with no changes since.'],
        ['View the evidence', 'Open the evidence of authorship.', 'The evidence shows as verified after the reopen.'],
      ],
    ],
    view: [
      'View options and frozen panes',
      [
        'The View tab shows or hides gridlines, headings and the formula bar, and changes the zoom.',
        'Freeze panes keeps headings in sight while you scroll: select B2 and choose Freeze panes to keep row 1 and column A.',
      ],
    ],
    analysis: [
      'Sorting, filtering and pivot tables',
      [
        'Sort to put a list in order, filter to see only some records, and use a pivot table to summarise many records into totals.',
        'Sorting and filtering work on the list itself; a pivot table writes a separate summary.',
      ],
    ],
    files: [
      'Saving and exporting',
      [
        'Save keeps your work as a signed .tcalc file; the first save asks for your name, which the file then records.',
        'Export ODS, CSV or PDF to share the workbook with other programs. Exports carry no evidence of authorship.',
      ],
    ],
    printing: [
      'Page setup and printing',
      [
        'The Layout tab sets paper size, orientation, margins and the print area.',
        'Fit the sheet to one page across and check it in Print Preview before printing.',
      ],
    ],
    review: [
      'Comments and protection',
      [
        'Comments leave notes on cells without changing their values.',
        'Protect a sheet to prevent edits, or protect the workbook structure so sheets cannot be added, removed or renamed.',
      ],
    ],
  },
  writtenGroupLabels: {
    start: 'Getting started',
    calculations: 'Formulas and calculations',
    dataTools: 'Working with data',
    analyse: 'Analysing data',
    finish: 'Files, printing and review',
  },
  writtenNotes: {
    entry: 'A value typed with a comma or a date form may be read as a number or a date; check the cell after typing.',
    formulas: 'COUNT counts only numbers; text and empty cells are left out.',
    formatting: 'A number format changes the display only; the stored value stays the same.',
    chart: 'Include the headings in the range so the chart can name its series and categories.',
    pivot: 'Refresh the pivot table after changing the source data.',
    conditional: 'Several rules can apply to one range; check their order in the rules manager.',
    sorting: 'Select the whole list, not one column, or the rows will be mixed up.',
    filtering: 'Hidden rows still count in SUM; use SUBTOTAL to count only visible rows.',
    validation: 'Validation checks only new entries; values already there are not changed.',
    goalSeek: 'The set cell must contain a formula that depends on the input cell.',
    solver: 'A constraint against a cell follows that cell when it changes; solve again to update the answer.',
    dataTable: 'The results are values: run the table again after changing its inputs.',
    scenario: 'Applying a scenario overwrites its input cells; save the current values first if you need them.',
    references: 'Mixed references such as $F1 fix only the column or only the row.',
    conditionalFormulas: 'Texts in formulas go in double quotes; numbers do not.',
    lookup: 'The lookup range and the return range must have the same size.',
    formulaErrors: 'A number that sits at the left edge of its cell is often stored as text.',
    authorship: 'Editing a file after reopening it makes its evidence show unsaved changes until the next save.',
    view: 'View settings are kept on this computer, not in the workbook.',
    analysis: 'Keep one heading row and no empty rows inside a list.',
    files: 'Only .tcalc files carry evidence of authorship.',
    printing: 'Print Preview shows the page breaks exactly as they will print.',
    review: 'A sheet password cannot be recovered if it is forgotten.',
  },
  writtenExamples: {
    view: [
      ['Hide gridlines', 'On the View tab clear Gridlines.', 'The cells keep their borders; only the grid lines disappear.'],
      ['Freeze the headings', 'Select B2 and choose Freeze panes.', 'Row 1 and column A stay in view while you scroll.'],
    ],
    analysis: [
      ['Order a list', 'Use Sort to rank records by a column.', 'Whole rows move together.'],
      ['See a part', 'Use a filter to show only matching records.', 'Nothing is deleted.'],
      ['Summarise', 'Use a pivot table for totals by group.', 'The summary goes to a new sheet.'],
    ],
    files: [
      ['First save', 'Press Save and enter your first and last name.', 'The file records your name in its evidence.'],
      ['Check the evidence', 'Open the evidence of authorship from the Review tab.', 'A verified file shows every save in order.'],
      ['Export', 'Choose Export ODS or Export CSV on the File tab.', 'CSV keeps only the values of one sheet.'],
    ],
    printing: [
      ['Landscape on one page', 'On the Layout tab choose Landscape and Fit to one page across.', 'Wide tables print on one sheet of paper.'],
      ['Print area', 'Select a range and choose Set Print Area.', 'Only that range prints.'],
      ['Preview', 'Open Print Preview.', 'Check the pages before printing.'],
    ],
    review: [
      ['Add a comment', 'Select a cell and choose New Comment.', 'A red corner marks the cell.'],
      ['Protect the sheet', 'Choose Protect Sheet and enter a password.', 'Locked cells can no longer be edited.'],
    ],
  },
  recaps: {
    entry: 'You typed a small table and selected it as a range.',
    formulas: 'SUM and COUNT followed the change of B2 by themselves.',
    formatting: 'Bold, centring and percentages changed the look but not the values.',
    chart: 'Your column chart draws A1:B4 and carries its title.',
    pivot: 'Your pivot table sums the units by product and region, with totals of 35.',
    conditional: 'Orders of more than 10 units are now bold, and the rule will follow new values.',
    sorting: 'The list is sorted by units, largest first, with whole rows kept together.',
    filtering: 'You filtered by region and then showed every row again.',
    validation: 'Only whole numbers from 1 to 5 can be typed in B2:B5.',
    goalSeek: 'Goal Seek found the units for each target while the formula stayed in place.',
    solver: 'Solver found the best mix for both capacities.',
    dataTable: 'The data tables listed revenues for many inputs and updated when run again.',
    scenario: 'You saved, compared and applied scenarios without retyping inputs.',
    references: 'The absolute reference $F$1 kept every copy on the tax rate.',
    conditionalFormulas: 'IF and SUMIF followed the change of B2 by themselves.',
    lookup: 'XLOOKUP found the price and explained a missing code in plain words.',
    formulaErrors: 'You fixed a range, a number stored as text and a division by zero.',
    authorship: 'Your signed file was saved, reopened and verified.',
  },
  ui: {
    exampleData: 'Example data',
    exampleDataIntro: 'To try the example on your own, enter these values in the listed cells.',
    exampleAsText: 'set the format to Text before typing',
    exampleSheet: 'First worksheet',
    exampleExtraSheets: 'Add a worksheet for each additional table and name it as shown above that table.',
    exampleCell: 'Cell',
    exampleValue: 'What to enter',
    topicIntro: 'Choose a topic to open its instructions. Search also finds terms inside the examples.',
    allTopics: 'All topics',
    workedExample: 'Step-by-step example',
    tip: 'What to watch for',
    written: 'Help',
    search: 'Search help',
    empty: 'No topics match your search.',
    practiceBook: 'Practice',
    back: 'Previous step',
    next: 'Next step',
    locate: 'Select cells',
    check: 'Check step',
    hint: 'Show hint',
    correct: 'Correct',
    completed: 'Practice complete.',
    close: 'Close help',
    chooseTopic: 'Help topics',
    practiceError: 'Could not start practice.',
    returnSheet: 'Return to the practice sheet.',
    move: 'Move guide. Use the arrow keys or press Home to return to the corner.',
  },
  stepFeedback: {
    saveSigned: 'Save this workbook as a signed .tcalc file.',
    reopenSigned: 'Reopen the same signed .tcalc file you just saved.',
    reviewSigned: 'After reopening the file, view its verified evidence of authorship.',
    needSelection: 'Select the full A1:D5 range to continue.',
    range: 'Check that the source is A1:D5 on the practice sheet.',
    builder: 'Open the Pivot Table builder from the selected range.',
    needRows: 'Rows should contain only Product.',
    needColumns: 'Columns should contain only Region.',
    needValues: 'Values should contain only Units with Sum.',
    needOutput: 'Apply the table to a new worksheet. If you created it on the data sheet, undo and choose New worksheet.',
    needTotals: 'Check grand totals, clear any filters and confirm the source values. The expected total is 35.',
  },
};
